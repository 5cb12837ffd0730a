# The preferences window.
kx_add_library(kx_desktop_options
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FrmKaleidopixOption.cpp
  PUBLIC_LIBS kx_slideshow kx_settings Qt6::Widgets)

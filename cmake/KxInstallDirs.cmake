# The installation's layout (GNUInstallDirs) and the folders the programs find from their own
# folder at run time, so that an installed tree works wherever it is put (a staging folder, /opt,
# /usr).
include(GNUInstallDirs)

# Programs users do not call themselves (kaleidopix-cli-full) and the program's own data.
set(KX_INSTALL_LIBEXECDIR "${CMAKE_INSTALL_LIBEXECDIR}/kaleidopix")
set(KX_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/kaleidopix")

# Relative to the program folder; a fixed stand-in prefix keeps them relative even when a folder
# was given as an absolute path below the prefix.
function(kx_relative_folder out from to)
  foreach(var from to)
    if(IS_ABSOLUTE "${${var}}")
      file(RELATIVE_PATH rel "${CMAKE_INSTALL_PREFIX}" "${${var}}")
      set(${var} "${rel}")
    endif()
  endforeach()
  file(RELATIVE_PATH rel "/kx-prefix/${from}" "/kx-prefix/${to}")
  if(rel STREQUAL "")
    set(rel ".")
  endif()
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()
kx_relative_folder(KX_BIN_TO_LIBEXEC "${CMAKE_INSTALL_BINDIR}" "${KX_INSTALL_LIBEXECDIR}")
kx_relative_folder(KX_BIN_TO_DATA "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_DATADIR}")

# The AppStream id of the program (reverse-DNS form), the name of its metainfo file.
set(KX_APP_ID "org.kaleidopix.Kaleidopix" CACHE STRING "AppStream component id (reverse-DNS)")

# Common compile settings for every target of the project.
function(kx_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(KX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE KX_VERSION="${PROJECT_VERSION}")
endfunction()

if(KX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(KX_FUZZ)
  # Every library gets coverage instrumentation so the fuzzers can steer into it.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# kx_add_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library for one layer folder; its folder's parent (src/) is the include root,
# so code includes "exif/ExifInfo.h", "imaging/Bitmap.h" and so on.
function(kx_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  kx_target_defaults(${name})
endfunction()

# kx_add_gtest(<name> SOURCES ... LIBS ... [QT])
# One test binary; each GoogleTest case becomes its own CTest test. QT gives a main that
# sets the offscreen platform before creating a QApplication, so windows work headless.
function(kx_add_gtest name)
  cmake_parse_arguments(A "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_QT)
    target_link_libraries(${name} PRIVATE kx_testmain_qt)
  else()
    target_link_libraries(${name} PRIVATE kx_testmain)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
                                             KX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             KX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  kx_target_defaults(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

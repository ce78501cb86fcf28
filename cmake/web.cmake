# The browser edition (TZ_WEB, configured with emcmake): the cores of the top level
# without Qt, libmseed or the desktop tests, and on top of them
# - with TZ_WEB_TESTS, the platform-free test suites and the session tool built for
#   node (tests/web/), run by ctest in this build.
option(TZ_WEB_TESTS "Build the platform-free test suites and the session tool for node" OFF)

# node runs what emscripten writes for it; its own fetch would take over the
# loading of the wasm file and break it.
find_program(TZ_NODE node REQUIRED)
set(TZ_NODE_COMMAND ${TZ_NODE} --no-experimental-fetch --stack-size=4096)

if(TZ_WEB_TESTS)
  enable_testing()
  add_subdirectory(tests/web)
endif()

# The page's backend and the one program of the page (both programs; the page
# says which), with the working copy of the examples in /work and the fonts in
# /fonts embedded, and the page's own files beside it in web/.
tz_layer(platform_web FOLDERS platform/web PUBLIC platform_core)
set(TZ_WEB_DIR ${CMAKE_BINARY_DIR}/web)
set(web_examples ${CMAKE_BINARY_DIR}/web-examples)
file(GLOB_RECURSE example_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*)
file(REMOVE_RECURSE ${web_examples})
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/copy_examples.sh ${CMAKE_SOURCE_DIR}/examples
                        ${web_examples} COMMAND_ERROR_IS_FATAL ANY)
set(font_dir /usr/share/fonts/truetype/liberation)
# (SHELL: keeps CMake from merging the repeated option)
set(embedded "SHELL:--embed-file ${web_examples}@/work")
foreach(face Serif Sans Mono)
  set(font Liberation${face}-Regular.ttf)
  list(APPEND embedded "SHELL:--embed-file ${font_dir}/${font}@/fonts/${font}")
endforeach()
add_executable(tealwave-zephran ${CMAKE_SOURCE_DIR}/tools/web_main.cpp)
target_link_libraries(tealwave-zephran PRIVATE tealwave_core zephran_core platform_web
                      project_warnings)
target_link_options(tealwave-zephran PRIVATE -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sTOTAL_STACK=2MB -sALLOW_MEMORY_GROWTH=1 -sINVOKE_RUN=0 -sEXIT_RUNTIME=1
  -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','stringToUTF8','lengthBytesUTF8']"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']" ${embedded})
set_target_properties(tealwave-zephran PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TZ_WEB_DIR}
  LINK_DEPENDS "${example_files}")
foreach(file program.html index.html page.js page.css)
  configure_file(${CMAKE_SOURCE_DIR}/platform/web/page/${file} ${TZ_WEB_DIR}/${file} COPYONLY)
endforeach()
# F1's help, cut out of the README as the window's is.
add_custom_command(OUTPUT ${TZ_WEB_DIR}/help.js
  COMMAND ${CMAKE_COMMAND} -DREADME=${CMAKE_SOURCE_DIR}/README.md -DOUT=${TZ_WEB_DIR}/help.js
          -DFORMAT=js -P ${CMAKE_SOURCE_DIR}/cmake/help_text.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/help_text.cmake)
add_custom_target(web_help ALL DEPENDS ${TZ_WEB_DIR}/help.js)

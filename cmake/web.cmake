# The browser edition (TZ_WEB, configured with emcmake): the cores of the top level
# without Qt, libmseed or the desktop tests, and on top of them
# - the page: the program for it (tealwave-zephran.js and .wasm, examples and
#   fonts inside), the page's own files and the single self-contained page, all
#   in TZ_WEB_OUTPUT (target web_page, `make web`);
# - with TZ_WEB_TESTS, the platform-free test suites and the session tool built for
#   node, and the checks of the page's files and fonts (tests/web/), run by ctest
#   in this build.
option(TZ_WEB_TESTS "Build the platform-free test suites and the session tool for node" OFF)

# node runs what emscripten writes for it; its own fetch would take over the
# loading of the wasm file and break it.
find_program(TZ_NODE node REQUIRED)
set(TZ_NODE_COMMAND ${TZ_NODE} --no-experimental-fetch --stack-size=4096)

# The page's backend and the one program of the page (both programs; the page
# says which), with the working copy of the examples in /work and the fonts in
# /fonts embedded, and the page's own files beside it in TZ_WEB_OUTPUT (the
# served files, `make web` puts them in build/web/), with the single-file page.
tz_layer(platform_web FOLDERS platform/web PUBLIC platform_core)
set(TZ_WEB_OUTPUT ${CMAKE_BINARY_DIR}/web CACHE PATH "Where the served files of the page go")
set(TZ_WEB_DIR ${TZ_WEB_OUTPUT})
set(web_examples ${CMAKE_BINARY_DIR}/web-examples)
file(GLOB_RECURSE example_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*)
file(REMOVE_RECURSE ${web_examples})
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/copy_examples.sh ${CMAKE_SOURCE_DIR}/examples
                        ${web_examples} COMMAND_ERROR_IS_FATAL ANY)

# The pinned fonts, cut down to the characters the programs can show
# (tools/web_subset_font.py, with Debian's fontTools: the python3 that has it).
find_program(TZ_WEB_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND ${TZ_WEB_PYTHON} -c "import fontTools.subset" RESULT_VARIABLE no_fonttools
                OUTPUT_QUIET ERROR_QUIET)
if(no_fonttools)
  message(FATAL_ERROR "the browser edition cuts its fonts with fontTools: install python3-fonttools")
endif()
set(font_dir /usr/share/fonts/truetype/liberation)
set(web_fonts ${CMAKE_BINARY_DIR}/web-fonts)
# (SHELL: keeps CMake from merging the repeated option)
set(embedded "SHELL:--embed-file ${web_examples}@/work")
set(font_files)
foreach(face Serif Sans Mono)
  set(font Liberation${face}-Regular.ttf)
  add_custom_command(OUTPUT ${web_fonts}/${font}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${web_fonts}
    COMMAND ${TZ_WEB_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web_subset_font.py ${font_dir}/${font}
            ${web_fonts}/${font}
    DEPENDS ${font_dir}/${font} ${CMAKE_SOURCE_DIR}/tools/web_subset_font.py)
  list(APPEND font_files ${web_fonts}/${font})
  list(APPEND embedded "SHELL:--embed-file ${web_fonts}/${font}@/fonts/${font}")
endforeach()
add_custom_target(web_fonts DEPENDS ${font_files})

# Small rather than fast: the page's transfer is what a student waits for. Only
# the page's three waits (EM_ASYNC_JS) unwind the stack; code that never reaches
# them is left as it is rather than made able to unwind: FreeType (it calls
# nothing of the program's) and the C library's formatting, number reading and
# sorting.
set(never_waits FT_* ft_* tt_* TT_* sfnt_* open_face destroy_face load_truetype_glyph
    printf_core __vfprintf_internal pop_arg fmt_fp pad out vsnprintf snprintf fiprintf
    __small_fprintf fwrite fputs qsort sift trinkle strtod strtod_l scanexp __shgetc)
list(JOIN never_waits "','" never_waits)
add_executable(tealwave-zephran ${CMAKE_SOURCE_DIR}/tools/web_main.cpp)
target_link_libraries(tealwave-zephran PRIVATE tealwave_core zephran_core platform_web
                      project_warnings)
add_dependencies(tealwave-zephran web_fonts)
target_link_options(tealwave-zephran PRIVATE -Oz -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sTOTAL_STACK=2MB -sALLOW_MEMORY_GROWTH=1 -sINVOKE_RUN=0 -sEXIT_RUNTIME=1
  -sENVIRONMENT=web "-sASYNCIFY_REMOVE=['${never_waits}']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','stringToUTF8','lengthBytesUTF8']"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']" ${embedded})
set_target_properties(tealwave-zephran PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TZ_WEB_DIR}
  LINK_DEPENDS "${example_files};${font_files}")
set(page_files)
foreach(file program.html index.html page.js page.css)
  configure_file(${CMAKE_SOURCE_DIR}/platform/web/page/${file} ${TZ_WEB_DIR}/${file} COPYONLY)
  list(APPEND page_files ${TZ_WEB_DIR}/${file})
endforeach()
# F1's help, cut out of the README as the window's is.
add_custom_command(OUTPUT ${TZ_WEB_DIR}/help.js
  COMMAND ${CMAKE_COMMAND} -DREADME=${CMAKE_SOURCE_DIR}/README.md -DOUT=${TZ_WEB_DIR}/help.js
          -DFORMAT=js -P ${CMAKE_SOURCE_DIR}/cmake/help_text.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/help_text.cmake)
add_custom_target(web_help ALL DEPENDS ${TZ_WEB_DIR}/help.js)
# The one self-contained page, for file:// (tools/web_single_file.py).
set(single_file ${TZ_WEB_DIR}/tealwave-zephran.html)
add_custom_command(OUTPUT ${single_file}
  COMMAND ${TZ_WEB_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web_single_file.py ${TZ_WEB_DIR} ${single_file}
  DEPENDS tealwave-zephran ${TZ_WEB_DIR}/help.js ${page_files}
          ${CMAKE_SOURCE_DIR}/tools/web_single_file.py)
add_custom_target(web_single_file ALL DEPENDS ${single_file})
# Everything `make web` serves.
add_custom_target(web_page DEPENDS tealwave-zephran web_help web_single_file)

# The tests of all the above (the suites need the cores, the checks of the page
# the page's files and fonts).
if(TZ_WEB_TESTS)
  enable_testing()
  add_subdirectory(tests/web)
endif()

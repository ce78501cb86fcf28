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

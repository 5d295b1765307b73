cmake_policy(SET CMP0057 NEW)
# The library's folders stack one way: a folder includes only itself and the
# folders below it; the umbrella header QORMoxShaders.h, at the top, includes
# them all. The host's own sources never include its test support
# (host/testing/), which builds on the host from outside.
#   cmake -DSOURCE_DIR=<repository> -P check_layers.cmake
set(below_library "")
set(below_host "")
set(below_shaders library host)
set(below_notifications library host)
set(below_configuration library host)
# The texture description sits above the library, beside the front ends.
set(below_textures library host shaders notifications configuration)

set(failures "")
foreach(folder library host shaders notifications configuration textures)
  set(allowed ${folder} ${below_${folder}})
  file(GLOB sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^#include \"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" included "${line}")
      string(REGEX MATCH "^[^/]*/" prefix "${included}")
      string(REPLACE "/" "" prefix "${prefix}")
      # The host's test support includes the host, never the reverse.
      if(NOT prefix IN_LIST allowed OR included MATCHES "^host/testing/")
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        string(APPEND failures "  ${name} includes ${included}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes that run up or across the folders:\n${failures}")
endif()

# Checks that each object built for one instruction set defines, as external
# or weak symbols, only names in its own lane namespace (shading::<target>::).
# A definition outside it (an inline function of a shared header emitted out
# of line, a library template instantiated with common types) could be kept by
# the linker for every caller, and would then run wider instructions on a CPU
# that lacks them.
#   cmake -DNM=<nm> -DOBJECTS=<target>=<object>[|<target>=<object>...] -P check_lane_symbols.cmake
string(REPLACE "|" ";" pairs "${OBJECTS}")
set(found "")
set(checked 0)
foreach(pair IN LISTS pairs)
  if(NOT pair MATCHES "^([a-z0-9]+)=(.+)$")
    message(FATAL_ERROR "not <target>=<object>: ${pair}")
  endif()
  set(target "${CMAKE_MATCH_1}")
  set(object "${CMAKE_MATCH_2}")
  execute_process(COMMAND ${NM} -C -g --defined-only ${object}
    OUTPUT_VARIABLE table RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}: ${errors}")
  endif()
  string(REPLACE ";" "\\;" table "${table}")
  string(REPLACE "\n" ";" lines "${table}")
  foreach(line IN LISTS lines)
    # "<address> <type> <demangled name>"; COFF tables add no other columns.
    if(NOT line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
      continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    math(EXPR checked "${checked} + 1")
    # The compiler's own weak pointer to the C++ runtime's personality
    # routine: data, the same in every object.
    if(name MATCHES "^DW\\.ref\\.__gxx_personality")
      continue()
    endif()
    # The entity's own name: the parameters and every template argument list
    # dropped, then the last word (a return type, a calling convention or
    # "guard variable for" may precede it).
    string(REGEX REPLACE "\\(.*$" "" entity "${name}")
    set(previous "")
    while(NOT entity STREQUAL previous)
      set(previous "${entity}")
      string(REGEX REPLACE "<[^<>]*>" "" entity "${entity}")
    endwhile()
    string(STRIP "${entity}" entity)
    string(REGEX REPLACE "^.* " "" entity "${entity}")
    if(NOT entity MATCHES "^shading::${target}::")
      string(APPEND found "  ${object}: ${name}\n")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "definitions outside their lane namespace:\n${found}")
endif()
if(checked EQUAL 0)
  message(FATAL_ERROR "no symbol read from ${OBJECTS}")
endif()
message(STATUS "${checked} definitions, each in its lane namespace")

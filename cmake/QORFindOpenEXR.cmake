# OpenEXR's CMake package (the target OpenEXR::OpenEXR), found once.
#
# Debian 12's Imath package, which OpenEXR's loads, lists a target for Imath's
# Python binding, whose file comes with another package (python3-imath), and
# reports it missing at every configure ("The installation package was faulty
# and contained .../ImathTargets.cmake"). Nothing here uses that binding, so
# the report is harmless; status messages are held back while the package
# loads, and warnings and errors still show. `cmake --log-level=STATUS` shows
# them all.
if(NOT TARGET OpenEXR::OpenEXR)
  set(qor_saved_log_level "${CMAKE_MESSAGE_LOG_LEVEL}")
  set(CMAKE_MESSAGE_LOG_LEVEL NOTICE)
  find_package(OpenEXR CONFIG REQUIRED)
  if(qor_saved_log_level)
    set(CMAKE_MESSAGE_LOG_LEVEL "${qor_saved_log_level}")
  else()
    unset(CMAKE_MESSAGE_LOG_LEVEL)
  endif()
endif()

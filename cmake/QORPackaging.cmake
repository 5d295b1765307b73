# Binary packages of the install: `cpack -G DEB` or `-G TGZ` in a build
# folder (the package preset). The .deb is split as Debian splits a library:
#   libqormoxshaders1      the two shared libraries (component runtime)
#   libqormoxshaders-dev   headers, unversioned links, CMake package and
#                          pkg-config file (development); depends on the first
#   moxpreview             the preview tool and its presets (tool), when built;
#                          depends on the first
#   python3-qormox         the Python package qormox (python), when built;
#                          depends on the first, recommends moxpreview for
#                          the presets that qormox.preset() reads
# The .tar.gz holds the whole install. Included last by the top-level
# CMakeLists.txt when QOR_INSTALL is on, after the tool's install rules.

# Whoever builds packages for others names themself here; the placeholder
# says that nobody has.
set(QOR_PACKAGE_MAINTAINER
  "Unnamed maintainer (set QOR_PACKAGE_MAINTAINER) <maintainer@example.invalid>"
  CACHE STRING "Maintainer of the binary packages, as \"Name <address>\"")

set(CPACK_PACKAGE_NAME qormoxshaders)
set(CPACK_PACKAGE_VENDOR "QORMoxShaders maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Procedural solid textures, rendering modification notifications and configuration lookup")
set(CPACK_PACKAGE_CONTACT "${QOR_PACKAGE_MAINTAINER}")
set(CPACK_GENERATOR DEB TGZ)

set(qor_runtime_package libqormoxshaders${PROJECT_VERSION_MAJOR})
set(qor_packages runtime ${qor_runtime_package} development libqormoxshaders-dev)
if(TARGET moxpreview)
  list(APPEND qor_packages tool moxpreview)
endif()
if(TARGET qormox_extension)
  list(APPEND qor_packages python python3-qormox)
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QOR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "Procedural solid textures, rendering notifications and configuration lookup: shared libraries")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "Procedural solid textures, rendering notifications and configuration lookup: development files")
set(CPACK_COMPONENT_TOOL_DESCRIPTION
  "moxpreview: renders, lists and live-edits the texture presets of QORMoxShaders")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_COMPONENT_TOOL_DEPENDS runtime)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_COMPONENT_PYTHON_DESCRIPTION
  "qormox: the QORMoxShaders textures over NumPy arrays, and grids of any size on Dask")
set(CPACK_COMPONENT_PYTHON_DEPENDS runtime)
# The interpreter the extension module is built for (python/CMakeLists.txt).
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${QOR_PYTHON_PACKAGE_DEPENDS}")
set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS moxpreview)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-dask, python3-distributed, python3-zarr")
# Other packages' binaries that link the libraries get their dependency from
# the runtime package's shlibs file: this version or a later one of the same
# major version. It is written here for the two libraries rather than by
# cpack's GENERATE_SHLIBS, which looks at every package's shared objects and
# warns that the Python extension module has no SONAME (a module needs none).
set(qor_shlibs "")
foreach(library QORMoxShaders QORHost)
  get_target_property(soversion ${library} SOVERSION)
  string(APPEND qor_shlibs
    "lib${library} ${soversion} ${qor_runtime_package} (>= ${PROJECT_VERSION})\n")
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/debian/runtime/shlibs "${qor_shlibs}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/runtime/shlibs)
find_program(QOR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QOR_DPKG_SHLIBDEPS)
  # The system libraries the binaries link; the project's own two come from
  # the runtime package named above.
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR} ${PROJECT_BINARY_DIR}/host)
endif()

# Each package carries its copyright file, as Debian asks.
set(qor_names ${qor_packages})
list(LENGTH qor_names qor_count)
math(EXPR qor_last "${qor_count} - 1")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in
  ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
set(qor_components "")
foreach(index RANGE 0 ${qor_last} 2)
  math(EXPR name_index "${index} + 1")
  list(GET qor_names ${index} component)
  list(GET qor_names ${name_index} package)
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  list(APPEND qor_components ${component})
endforeach()
set(CPACK_COMPONENTS_ALL ${qor_components})

include(CPack)

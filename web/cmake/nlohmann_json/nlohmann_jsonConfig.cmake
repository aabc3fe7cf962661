# nlohmann/json for the web build: the host's header-only library seen through the build tree's
# host-headers folder (see ../web_build.cmake), never through /usr/include itself.
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                        INTERFACE_INCLUDE_DIRECTORIES "${GUNRUSH_HOST_HEADERS}")
endif()
set(nlohmann_json_FOUND TRUE)

# The browser build (emscripten; tools/web.sh configures and runs it): the game on the web back end,
# with the browser's platform services. LUMORA_WEB_ASSETS is the staged folder of the files the
# game opens; it becomes the preloaded data file (lumora.data), mounted at /game/assets.
set(LUMORA_WEB_ASSETS "" CACHE PATH "folder of the assets packed into the data file")
if(NOT LUMORA_WEB_ASSETS OR NOT IS_DIRECTORY "${LUMORA_WEB_ASSETS}")
  message(FATAL_ERROR "LUMORA_WEB_ASSETS must name the staged assets folder")
endif()

add_executable(lumora
  web/main.cpp
  web/services/WebServices.cpp
)
set_target_properties(lumora PROPERTIES SUFFIX ".js")
target_include_directories(lumora PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora PRIVATE lumora_scene lumora_board lumora_engine_web)
target_link_options(lumora PRIVATE
  "SHELL:--preload-file ${LUMORA_WEB_ASSETS}@/game/assets"
  "SHELL:-s ENVIRONMENT=web"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=67108864"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString']"
  "SHELL:-s EXPORTED_FUNCTIONS=['_main','_lumoraRequestSync','_lumoraInputLog','_lumoraGetSetting','_lumoraSetSetting','_lumoraEventCount','_lumoraReadFile','_lumoraOpenURL','_lumoraShare','_lumoraBoard']"
)

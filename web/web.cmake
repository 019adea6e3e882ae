# The browser build (emscripten; tools/web.sh configures and runs it): the game on the web back end,
# with the browser's platform services. LUMORA_WEB_ASSETS is the staged folder of the files the
# game opens; it becomes the preloaded data file (lumora.data), mounted at /game/assets.
set(LUMORA_WEB_ASSETS "" CACHE PATH "folder of the assets packed into the data file")
if(NOT LUMORA_WEB_ASSETS OR NOT IS_DIRECTORY "${LUMORA_WEB_ASSETS}")
  message(FATAL_ERROR "LUMORA_WEB_ASSETS must name the staged assets folder")
endif()

# The page, and the same page with the browser tests' hooks (web/TestHooks.cpp, web/test-hooks.js):
# `lumora` is what tools/web.sh ships, `lumora_test_page` (in test-page/, with the same file names)
# what tools/web-test.sh tests. The shipped page exports nothing but what the page itself calls.
function(lumora_web_page target outdir exports runtime)
  add_executable(${target}
    web/main.cpp
    web/services/WebServices.cpp
    ${ARGN}
  )
  set_target_properties(${target} PROPERTIES OUTPUT_NAME lumora SUFFIX ".js"
                        RUNTIME_OUTPUT_DIRECTORY "${outdir}")
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE lumora_scene lumora_board lumora_engine_web)
  target_link_options(${target} PRIVATE
    "SHELL:--preload-file ${LUMORA_WEB_ASSETS}@/game/assets"
    "SHELL:-s ENVIRONMENT=web"
    "SHELL:-s ALLOW_MEMORY_GROWTH=1"
    "SHELL:-s INITIAL_MEMORY=67108864"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=[${runtime}]"
    "SHELL:-s EXPORTED_FUNCTIONS=[${exports}]"
  )
endfunction()

set(LUMORA_WEB_EXPORTS "'_main','_lumoraRequestSync'")
set(LUMORA_WEB_RUNTIME "'ccall','UTF8ToString'")
lumora_web_page(lumora "${CMAKE_BINARY_DIR}" "${LUMORA_WEB_EXPORTS}" "${LUMORA_WEB_RUNTIME}")
# The test page also runs a replay the page hands over and the automatic player (web/TestHooks.h).
lumora_web_page(lumora_test_page "${CMAKE_BINARY_DIR}/test-page"
  "${LUMORA_WEB_EXPORTS},'_lumoraInputLog','_lumoraGetSetting','_lumoraSetSetting','_lumoraEventCount','_lumoraReadFile','_lumoraOpenURL','_lumoraShare','_lumoraBoard','_lumoraReplayResult','_lumoraLoadFile','_lumoraLoadedBytes'"
  "${LUMORA_WEB_RUNTIME},'HEAPU8'"
  web/TestHooks.cpp)
target_compile_definitions(lumora_test_page PRIVATE LUMORA_TEST_PAGE)
target_link_libraries(lumora_test_page PRIVATE lumora_bot)
target_link_options(lumora_test_page PRIVATE "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/test-hooks.js")
set_property(TARGET lumora_test_page APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/test-hooks.js")

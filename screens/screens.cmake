# The menu screens over the board and the toolkit (lumora_screens).
add_library(lumora_screens STATIC
  screens/TitleMenuView.cpp
)
target_include_directories(lumora_screens PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_screens PUBLIC lumora_board lumora_data lumora_ui lumora_managers lumora_vnd
                                            lumora_engine_gfx lumora_engine_store lumora_engine_core)

# Drawing: GLES2 renderer, textures, sprite sheets, glyph atlases, shader programs and the drawing
# nodes (the scroll view among them). Everything but the GL calls works headless (sizes, layout, particle simulation).
add_library(lumora_engine_gfx STATIC
  engine/render/BlendFunc.cpp
  engine/render/GLSupport.cpp
  engine/render/GLProgram.cpp
  engine/render/Texture2D.cpp
  engine/render/TextureCache.cpp
  engine/render/SpriteFrame.cpp
  engine/render/SpriteFrameCache.cpp
  engine/render/FontAtlas.cpp
  engine/render/FontFile.cpp
  engine/render/Renderer.cpp
  engine/render/ImageIO.cpp
  engine/render/PictureDecoder.cpp
  engine/render/Sprite.cpp
  engine/render/Label.cpp
  engine/render/DrawNode.cpp
  engine/render/LayerColor.cpp
  engine/render/ParticleSystem.cpp
  engine/render/RenderTexture.cpp
  engine/render/ScrollView.cpp
)
target_include_directories(lumora_engine_gfx PUBLIC ${CMAKE_SOURCE_DIR})
# stb_image copies zero bytes from a null pointer for a PNG whose first data chunk is empty: harmless,
# but the sanitizers' nonnull check would stop the run on such a file.
set_source_files_properties(engine/render/ImageIO.cpp PROPERTIES COMPILE_OPTIONS -fno-sanitize=nonnull-attribute)
target_include_directories(lumora_engine_gfx PRIVATE ${STB_INCLUDE_DIR})
target_link_libraries(lumora_engine_gfx PUBLIC lumora_engine_core lumora_engine_store PkgConfig::GLES2
                                               PkgConfig::TINYXML2)
# Pictures are decoded on worker threads (engine/render/PictureDecoder.cpp); the browser build has none.
if(NOT EMSCRIPTEN)
  find_package(Threads REQUIRED)
  target_link_libraries(lumora_engine_gfx PUBLIC Threads::Threads)
endif()

lumora_add_test(render_tests
  SOURCES
    tests/render/SpriteRenderTest.cpp
    tests/render/SheetTest.cpp
    tests/render/LabelTest.cpp
    tests/render/ParticleTest.cpp
    tests/render/RenderTextureTest.cpp
    tests/render/ScrollViewTest.cpp
    tests/render/ShaderTest.cpp
    tests/render/ShapesTest.cpp
    tests/render/TextureTest.cpp
    tests/render/FontFileTest.cpp
  LIBS lumora_engine_gfx lumora_test_gl)
if(TARGET render_tests)
  target_include_directories(render_tests PRIVATE ${STB_INCLUDE_DIR})
endif()

if(LUMORA_BENCH AND benchmark_FOUND)
  add_executable(bench_render bench/render_bench.cpp)
  target_compile_definitions(bench_render PRIVATE LUMORA_NO_GTEST)
  target_link_libraries(bench_render PRIVATE lumora_test_gl benchmark::benchmark)
endif()

# The PNG decoders side by side on the game's pictures (bench/README.md): built when libspng and
# libpng are there (tools/deps.sh installs them).
if(LUMORA_BENCH AND benchmark_FOUND AND NOT EMSCRIPTEN)
  pkg_check_modules(SPNG QUIET IMPORTED_TARGET spng)
  pkg_check_modules(LIBPNG QUIET IMPORTED_TARGET libpng)
  if(SPNG_FOUND AND LIBPNG_FOUND)
    add_executable(bench_decode bench/decode_bench.cpp)
    target_include_directories(bench_decode PRIVATE ${STB_INCLUDE_DIR})
    target_compile_definitions(bench_decode PRIVATE LUMORA_ASSETS_ROOT="${CMAKE_SOURCE_DIR}")
    target_link_libraries(bench_decode PRIVATE PkgConfig::SPNG PkgConfig::LIBPNG benchmark::benchmark)
  endif()
endif()

lumora_add_fuzzer(font_fuzz SOURCES tests/fuzz/font_fuzz.cpp LIBS lumora_engine_gfx)
if(TARGET font_fuzz)
  target_include_directories(font_fuzz PRIVATE ${STB_INCLUDE_DIR})
endif()
lumora_add_fuzzer(picture_fuzz SOURCES tests/fuzz/picture_fuzz.cpp LIBS lumora_engine_gfx)

# The service library: configuration, theme, strings, and the bridge to the platform's game
# service, links and sharing.
add_library(lumora_vnd STATIC
  vnd/StringUtils.cpp
  vnd/IniReader.cpp
  vnd/Config.cpp
  vnd/Theme.cpp
  vnd/ThemeColor.cpp
  vnd/Localization.cpp
  vnd/JNICaller.cpp
  vnd/GameCenter.cpp
  vnd/Links.cpp
  vnd/Share.cpp
  vnd/WebAddress.cpp
)
target_include_directories(lumora_vnd PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_vnd PUBLIC lumora_engine_core lumora_engine_store)

lumora_add_test(vnd_tests
  SOURCES
    tests/unit/vnd/StringUtilsTest.cpp
    tests/unit/vnd/IniReaderTest.cpp
    tests/unit/vnd/ConfigThemeTest.cpp
    tests/unit/vnd/LocalizationTest.cpp
    tests/unit/vnd/BridgeTest.cpp
    tests/unit/vnd/TestMain.cpp
  LIBS lumora_vnd)

lumora_add_fuzzer(ini_fuzz SOURCES tests/fuzz/ini_fuzz.cpp LIBS lumora_vnd)
lumora_add_fuzzer(strings_fuzz SOURCES tests/fuzz/strings_fuzz.cpp LIBS lumora_vnd)
lumora_add_fuzzer(color_fuzz SOURCES tests/fuzz/color_fuzz.cpp LIBS lumora_vnd)

# Desktop implementations of the platform's game service, links and share classes.
add_library(lumora_desktop_services STATIC
  desktop/services/ProcessLauncher.cpp
  desktop/services/LeaderboardPage.cpp
  desktop/services/LocalGameService.cpp
  desktop/services/DesktopShare.cpp
  desktop/services/DesktopServices.cpp
)
target_include_directories(lumora_desktop_services PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumora_desktop_services PUBLIC lumora_vnd PRIVATE PkgConfig::SQLITE3)

lumora_add_test(services_tests
  SOURCES
    tests/unit/services/DesktopServicesTest.cpp
    tests/unit/services/GameServiceStoreTest.cpp
    tests/support/FaultVfs.cpp
    tests/unit/services/TestMain.cpp
  LIBS lumora_desktop_services lumora_test_support PkgConfig::SQLITE3)

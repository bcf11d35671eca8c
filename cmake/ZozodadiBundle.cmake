# The application folder ("bundle") of the build tree:
#   Zozodadi.app/bin/zozodadi
#   Zozodadi.app/Info.json            (bundle information keys)
#   Zozodadi.app/Resources/Zozodadi_Zozodadi.bundle/{Fonts,Reporter}
set(ZOZODADI_APP_DIR "${PROJECT_BINARY_DIR}/Zozodadi.app")
set(ZOZODADI_RESOURCE_BUNDLE_DIR "${ZOZODADI_APP_DIR}/Resources/Zozodadi_Zozodadi.bundle")
set(ZOZODADI_BUNDLE_IDENTIFIER "studio.daziziv.zozodadi")
set(ZOZODADI_BUILD_NUMBER "1" CACHE STRING "Build number written as CFBundleVersion")
# The maker's host, reached over HTTPS only. The hosted service lies on it
# under "/zozodadi-api" (the default service address, and the address that
# counts as the hosted service) and so does the update feed, under
# "/zozodadi/updates/" (the address the bundle's feed key must name). Named
# here alone: the code takes it from here (src/Models) and so does the
# bundle's feed key (src/DazizivUpdater).
set(ZOZODADI_HOST "api.daziziv.studio")
set(ZOZODADI_UPDATE_FEED_URL "https://${ZOZODADI_HOST}/zozodadi/updates/appcast.xml")
# The desktop's icon names of the application and of the notebook package
# type, and the sizes they are drawn at for the "hicolor" theme.
set(ZOZODADI_APP_ICON "studio.daziziv.zozodadi")
set(ZOZODADI_PACKAGE_ICON "studio.daziziv.zozodadi.caderno")
set(ZOZODADI_DESKTOP_ICON_SIZES 16 22 24 32 48 64 96 128 256 512)

define_property(GLOBAL PROPERTY ZOZODADI_INFO_ENTRIES
  BRIEF_DOCS "Members of the bundle's Info.json"
  FULL_DOCS "Each entry is one JSON member text: \"key\": value")

# zozodadi_info_string(<key> <value>): a string key, left out when the value is empty.
function(zozodadi_info_string key value)
  if(NOT "${value}" STREQUAL "")
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    set_property(GLOBAL APPEND PROPERTY ZOZODADI_INFO_ENTRIES "\"${key}\": \"${value}\"")
  endif()
endfunction()

# zozodadi_info_bool(<key> <value>): a Boolean key, left out when the value is empty.
function(zozodadi_info_bool key value)
  if(NOT "${value}" STREQUAL "")
    if(value)
      set_property(GLOBAL APPEND PROPERTY ZOZODADI_INFO_ENTRIES "\"${key}\": true")
    else()
      set_property(GLOBAL APPEND PROPERTY ZOZODADI_INFO_ENTRIES "\"${key}\": false")
    endif()
  endif()
endfunction()

zozodadi_info_string(CFBundleIdentifier "${ZOZODADI_BUNDLE_IDENTIFIER}")
zozodadi_info_string(CFBundleName "Zozodadi")
zozodadi_info_string(CFBundleShortVersionString "${PROJECT_VERSION}")
zozodadi_info_string(CFBundleVersion "${ZOZODADI_BUILD_NUMBER}")

function(zozodadi_write_info_json)
  get_property(entries GLOBAL PROPERTY ZOZODADI_INFO_ENTRIES)
  list(JOIN entries ",\n  " body)
  file(GENERATE OUTPUT "${ZOZODADI_APP_DIR}/Info.json" CONTENT "{\n  ${body}\n}\n")
  install(FILES "${ZOZODADI_APP_DIR}/Info.json" DESTINATION Zozodadi.app)
endfunction()

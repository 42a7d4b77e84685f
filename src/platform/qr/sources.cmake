# QR codes: drawing one (libqrencode) and reading them from a picture (ZXing).
list(APPEND ZUVELO_PLATFORM_SOURCES
  qr/qr_code.cpp)

# TV pairing: the three requests of the pairing exchange and the pairing links.
list(APPEND ZUVELO_DATA_SOURCES
  services/pairing/tv_pairing_api.cpp)

# The hosted backend client: authentication, tables, remote procedures.
list(APPEND ZUVELO_PLATFORM_SOURCES)

# Outside addresses are configuration: a build-time default here, overridable at run time by the
# environment variable of the same name (see src/common/Config.h).
set(FERROVANE_KEY_SERVICE_URL "https://keys.halvane.example/getkeys.php?product=Ferrovane&version=4.21"
  CACHE STRING "Key service address, with the identity the request carries")
set(FERROVANE_GEOCODER_HOST "geocoder.halvane.example" CACHE STRING "Geocoding service host[:port]")
set(FERROVANE_PLACES_HOST "places.halvane.example" CACHE STRING "Places service host[:port]")
set(FERROVANE_UPDATE_URL "https://updates.halvane.example/rkupdates/p0001v0full/"
  CACHE STRING "Update folder of this edition (ends in /)")
set(FERROVANE_HELP_URL "https://www.ferrovane.example/tutorial.php" CACHE STRING "Tutorial page")
set(FERROVANE_MAKE_MONEY_URL "https://www.halvane.example/index.php/affiliates" CACHE STRING "Affiliates page")
set(FERROVANE_PRIVACY_URL "https://www.halvane.example/privacy.php" CACHE STRING "Privacy service page")
set(FERROVANE_HARVEST_SKIP_TEXT "http://www.halvane.example/,http://www.ferrovane.example/"
  CACHE STRING "Websites the e-mail harvester never visits, joined by a comma")
set(FERROVANE_PLACEHOLDER_EMAIL "yourname@example.com"
  CACHE STRING "Sample address that the harvester never collects")
set(FERROVANE_COLLECTION_SERVICE_URL "https://collect.halvane.example/"
  CACHE STRING "Results-collection service folder (ends in /)")
set(FERROVANE_MAP_SERVICE_HOST "maps.halvane.example" CACHE STRING "Map service host")
set(FERROVANE_EXTRA_CA_CERTS "" CACHE STRING "PEM file with extra trusted CA certificates")
# Limits of every HTTP request (the download routine's, the import-script post's): the largest
# answer body taken, also when its Content-Length announces more, and the longest time one
# request may take in all, redirects included. Generous: a page or a places reply is far smaller
# and quicker; they only end a hostile or broken server's endless or trickling answer.
set(FERROVANE_MAX_RESPONSE_BYTES "67108864" CACHE STRING "Largest answer body of a request, in bytes")
set(FERROVANE_REQUEST_DEADLINE_SECONDS "300" CACHE STRING "Longest time one request may take, in seconds")
# The e-mail harvester's time for one website, all its pages together: enough for a home page and
# its contact pages, while a slow or hostile site cannot hold a run for hours.
set(FERROVANE_HARVEST_BUDGET_SECONDS "120" CACHE STRING "Longest time the harvest of one website may take, in seconds")

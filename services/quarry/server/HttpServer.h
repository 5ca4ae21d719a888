#pragma once

#include "services/quarry/server/Serving.h"

namespace Quarry::Server {

/// Serves the store over HTTPS until SIGTERM or SIGINT, whenever it comes:
/// the program's exit status. POSTs to any path are web-API bodies
/// (Service); GETs of "/nimbus/<db>/<record>/<chunk>" serve stored chunks of
/// the "Nimbus" namespace, those of "/chunks/<namespace>/<db>/<record>/<chunk>"
/// chunks of any, and those of "/drive/<id>" drive files. The port file
/// gets the port's number and the address file the address, once the server
/// takes connections; both go when it stops.
int Serve(const Serving& serving);

}  // namespace Quarry::Server

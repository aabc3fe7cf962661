#pragma once

#include "engine/platform/http_analytics_client.h"

namespace eng::web {

// Posts each batch with the browser's fetch, as plain text so that no pre-flight request is
// needed, and with keepalive so a batch sent as the page closes still goes out. The request runs
// on its own: true means the browser took it, and a failed delivery shows on the page's console.
AnalyticsTransport FetchTransport();

}  // namespace eng::web

// Plain HTTP GET over libcurl; see CurlHttp.h.
#include "platform/CurlHttp.h"

namespace platform {

// Placeholder until the exchange lands: no answer.
HttpResponse curlHttpGet(const std::string&, std::size_t) { return {}; }

}  // namespace platform

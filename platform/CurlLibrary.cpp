// CurlLibrary: the few libcurl entry points the game calls, loaded from
// libcurl when the first of them is called instead of when the program
// starts. libcurl pulls in some twenty libraries (TLS, Kerberos, LDAP,
// ...) that a game which may never exchange its scores would otherwise
// load and relocate at every start. Without libcurl on the machine every
// call fails as libcurl itself fails (no handle, CURLE_FAILED_INIT), and
// the exchange reports no answer.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

namespace {

struct Curl {
  CURLcode (*globalInit)(long) = nullptr;
  CURL* (*easyInit)() = nullptr;
  CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easyPerform)(CURL*) = nullptr;
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
  void (*easyCleanup)(CURL*) = nullptr;
  curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
  void (*slistFreeAll)(curl_slist*) = nullptr;
  CURLM* (*multiInit)() = nullptr;
  CURLMcode (*multiAddHandle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multiRemoveHandle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multiPerform)(CURLM*, int*) = nullptr;
  CURLMcode (*multiPoll)(CURLM*, curl_waitfd*, unsigned int, int, int*) = nullptr;
  CURLMsg* (*multiInfoRead)(CURLM*, int*) = nullptr;
  CURLMcode (*multiCleanup)(CURLM*) = nullptr;
};

template <class Function>
bool resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Loaded once, by the first caller (thread-safe); all or nothing.
const Curl& curl() {
  static const Curl loaded = [] {
    Curl c;
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) return c;
    const bool all = resolve(library, "curl_global_init", c.globalInit) &&
                     resolve(library, "curl_easy_init", c.easyInit) &&
                     resolve(library, "curl_easy_setopt", c.easySetopt) &&
                     resolve(library, "curl_easy_perform", c.easyPerform) &&
                     resolve(library, "curl_easy_getinfo", c.easyGetinfo) &&
                     resolve(library, "curl_easy_cleanup", c.easyCleanup) &&
                     resolve(library, "curl_slist_append", c.slistAppend) &&
                     resolve(library, "curl_slist_free_all", c.slistFreeAll) &&
                     resolve(library, "curl_multi_init", c.multiInit) &&
                     resolve(library, "curl_multi_add_handle", c.multiAddHandle) &&
                     resolve(library, "curl_multi_remove_handle", c.multiRemoveHandle) &&
                     resolve(library, "curl_multi_perform", c.multiPerform) &&
                     resolve(library, "curl_multi_poll", c.multiPoll) &&
                     resolve(library, "curl_multi_info_read", c.multiInfoRead) &&
                     resolve(library, "curl_multi_cleanup", c.multiCleanup);
    return all ? c : Curl();
  }();
  return loaded;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  const Curl& c = curl();
  return c.globalInit ? c.globalInit(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
  const Curl& c = curl();
  return c.easyInit ? c.easyInit() : nullptr;
}

// The option's number says the type of its one argument.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  const Curl& c = curl();
  if (!c.easySetopt) return CURLE_FAILED_INIT;
  va_list arguments;
  va_start(arguments, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = c.easySetopt(handle, option, va_arg(arguments, long));
  } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
    result = c.easySetopt(handle, option, va_arg(arguments, curl_off_t));
  } else {
    // Objects, callbacks and blobs all travel as pointers.
    result = c.easySetopt(handle, option, va_arg(arguments, void*));
  }
  va_end(arguments);
  return result;
}

CURLcode curl_easy_perform(CURL* handle) {
  const Curl& c = curl();
  return c.easyPerform ? c.easyPerform(handle) : CURLE_FAILED_INIT;
}

// Every piece of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  const Curl& c = curl();
  if (!c.easyGetinfo) return CURLE_FAILED_INIT;
  va_list arguments;
  va_start(arguments, info);
  const CURLcode result = c.easyGetinfo(handle, info, va_arg(arguments, void*));
  va_end(arguments);
  return result;
}

void curl_easy_cleanup(CURL* handle) {
  const Curl& c = curl();
  if (c.easyCleanup) c.easyCleanup(handle);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  const Curl& c = curl();
  return c.slistAppend ? c.slistAppend(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  const Curl& c = curl();
  if (c.slistFreeAll) c.slistFreeAll(list);
}

// The multi interface runs a transfer in slices, so that a call can give up
// at its deadline or when the player leaves.
CURLM* curl_multi_init(void) {
  const Curl& c = curl();
  return c.multiInit ? c.multiInit() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
  const Curl& c = curl();
  return c.multiAddHandle ? c.multiAddHandle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
  const Curl& c = curl();
  return c.multiRemoveHandle ? c.multiRemoveHandle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  const Curl& c = curl();
  return c.multiPerform ? c.multiPerform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd* extra, unsigned int extraCount, int timeoutMs, int* ready) {
  const Curl& c = curl();
  return c.multiPoll ? c.multiPoll(multi, extra, extraCount, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
  const Curl& c = curl();
  return c.multiInfoRead ? c.multiInfoRead(multi, left) : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  const Curl& c = curl();
  return c.multiCleanup ? c.multiCleanup(multi) : CURLM_BAD_HANDLE;
}

}  // extern "C"

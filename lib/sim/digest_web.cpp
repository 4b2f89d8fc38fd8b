// The SHA-256 of the web browser (crypto.subtle), for the runner compiled into the page. The
// browser's digest is a promise; Asyncify lets this call wait for it.
#include <emscripten.h>

#include <cstdlib>

#include "digest.h"

namespace qav::sim {

namespace {

// clang-format off
// The hex digest as a malloc'ed string, or "!" and the reason when the browser refused.
EM_ASYNC_JS(char*, qav_web_sha256, (const uint8_t* p, size_t n), {
  let text;
  try {
    if (!globalThis.crypto || !crypto.subtle) throw new Error('no crypto.subtle (not a secure page?)');
    const bytes = HEAPU8.slice(p, p + n);  // a copy: memory may grow while the digest runs
    const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    text = Array.from(hash, (b) => b.toString(16).padStart(2, '0')).join(String());
  } catch (e) {
    text = '!' + (e && e.message ? e.message : String(e));
  }
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
// clang-format on

}  // namespace

std::string Sha256Hex(const uint8_t* p, size_t n) {
  char* raw = qav_web_sha256(p, n);
  if (raw == nullptr)
    throw DigestError("SHA-256 from crypto.subtle failed: no memory for the result");
  std::string text(raw);
  std::free(raw);
  if (!text.empty() && text[0] == '!') {
    throw DigestError("SHA-256 from crypto.subtle failed: " + text.substr(1));
  }
  if (text.size() != 64) {
    throw DigestError("SHA-256 from crypto.subtle gave " + std::to_string(text.size()) +
                      " hex digits instead of 64");
  }
  return text;
}

}  // namespace qav::sim

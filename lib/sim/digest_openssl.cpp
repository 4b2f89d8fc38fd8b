// The SHA-256 of libcrypto (OpenSSL), through its EVP interface.
#include <openssl/err.h>
#include <openssl/evp.h>

#include "digest.h"
#include "fault_hook.h"

namespace qav::sim {

namespace {

// libcrypto's reason for the failure it reported last, and its error queue left empty for the
// next call.
std::string LibraryReason() {
  const unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  if (code == 0) return "no reason given";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

[[noreturn]] void Fail(const char* step) {
  throw DigestError(std::string("SHA-256 from libcrypto failed in ") + step + ": " +
                    LibraryReason());
}

}  // namespace

std::string Sha256Hex(const uint8_t* p, size_t n) {
#ifdef QAV_FAULT_HOOKS
  // The tests' build: QAV9J_FAULT=digest:N fails the Nth digest (from 0), as a broken library.
  static const std::optional<uint32_t> failAt = FaultFrame("digest");
  static uint32_t calls = 0;
  if (failAt && calls++ == *failAt)
    throw DigestError("SHA-256 from libcrypto failed: the tests' fault hook");
#endif
  const EVP_MD* md = EVP_sha256();
  if (md == nullptr) Fail("EVP_sha256");
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(p, n, digest, &size, md, nullptr) != 1) Fail("EVP_Digest");
  if (size != 32) {
    throw DigestError("SHA-256 from libcrypto gave " + std::to_string(size) +
                      " bytes instead of 32");
  }
  return LowerHex(digest, size);
}

}  // namespace qav::sim

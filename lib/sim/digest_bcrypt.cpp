// The SHA-256 of Windows' own cryptography (CNG, bcrypt.dll), for the runner built for Windows.
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <cstdio>

#include "digest.h"

namespace qav::sim {

namespace {

[[noreturn]] void Fail(const char* step, NTSTATUS status) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(status));
  throw DigestError(std::string("SHA-256 from BCrypt failed in ") + step + ": status " + code);
}

// The algorithm's provider, opened once for the whole run: opening it is the costly step.
BCRYPT_ALG_HANDLE Provider() {
  static BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE h = nullptr;
    const NTSTATUS status = BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
    if (!BCRYPT_SUCCESS(status)) Fail("BCryptOpenAlgorithmProvider", status);
    return h;
  }();
  return provider;
}

}  // namespace

std::string Sha256Hex(const uint8_t* p, size_t n) {
  BCRYPT_HASH_HANDLE hash = nullptr;
  NTSTATUS status = BCryptCreateHash(Provider(), &hash, nullptr, 0, nullptr, 0, 0);
  if (!BCRYPT_SUCCESS(status)) Fail("BCryptCreateHash", status);
  unsigned char digest[32];
  static const uint8_t kNothing = 0;
  // BCryptHashData takes a ULONG: a larger buffer goes in pieces.
  const uint8_t* at = n == 0 ? &kNothing : p;
  size_t left = n;
  do {
    const ULONG piece = static_cast<ULONG>(left < 0x40000000u ? left : 0x40000000u);
    status = BCryptHashData(hash, const_cast<PUCHAR>(at), piece, 0);
    at += piece;
    left -= piece;
  } while (BCRYPT_SUCCESS(status) && left > 0);
  if (BCRYPT_SUCCESS(status)) status = BCryptFinishHash(hash, digest, sizeof digest, 0);
  const char* step = BCRYPT_SUCCESS(status) ? nullptr : "BCryptHashData or BCryptFinishHash";
  BCryptDestroyHash(hash);
  if (step) Fail(step, status);
  return LowerHex(digest, sizeof digest);
}

}  // namespace qav::sim

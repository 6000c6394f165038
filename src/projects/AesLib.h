#pragma once

#include "ftp/SecretBytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <functional>

class QIODevice;
typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

// Password-based AES encryption in the container used by the ZIP format's AE
// extension:
//   salt (8, 12 or 16 bytes) | verifier (2) | data (AES, counter mode) | MAC (10)
// Keys: PBKDF2-HMAC-SHA1, 1000 iterations, giving AES key, HMAC key and the
// verifier. The counter block is a little-endian number that is incremented
// before each block, so the first key-stream block encrypts 1. The MAC is the
// first 10 bytes of HMAC-SHA1 over the encrypted data.

enum TOpResult { orOk, orError, orUserBreak };

// Fills `out` with `size` random bytes; false when no randomness is available.
using TRandomSource = std::function<bool(unsigned char* out, std::size_t size)>;
// The system's cryptographic generator.
bool SystemRandom(unsigned char* out, std::size_t size);

class TCrypt {
public:
    static constexpr int MaxPassPhrase = 128;
    static constexpr int Iterations = 1000;
    static constexpr int VerifierLength = 2;
    static constexpr int MacLength = 10;

    // keyMode 1, 2, 3 fix 128, 192, 256 bit keys; any other value chooses by
    // the pass phrase's length (below 32: 128 bit, 48 and more: 256, else 192).
    TCrypt(QByteArrayView passPhrase, int bufferSize, int keyMode);
    virtual ~TCrypt();
    TCrypt(const TCrypt&) = delete;
    TCrypt& operator=(const TCrypt&) = delete;

    int Mode() const { return FMode; }
    bool FixedKey() const { return FFixedKey; }
    int KeyLength() const { return 8 + 8 * FMode; }  // 16, 24, 32
    int SaltLength() const { return 4 + 4 * FMode; } // 8, 12, 16
    static int ModeForPassPhrase(std::size_t length);

protected:
    // Derives AES key, HMAC key and verifier from the pass phrase and salt.
    bool DeriveKeys(const unsigned char* salt, TSecretBytes& material) const;
    bool StartCipher(const unsigned char* aesKey);
    // XORs the key stream into the data, continuing where the last call ended.
    bool ApplyKeyStream(unsigned char* data, std::size_t size);

    int FMode = 1;
    bool FFixedKey = false;
    EVP_CIPHER_CTX* FCipher = nullptr;
    TSecretBytes FPwd;
    int CBufSize = 4096;
    TSecretBytes CBuffer;

private:
    unsigned char FCounter[16] = {};
    unsigned char FKeyStream[16] = {};
    int FKeyStreamUsed = 16;
};

class TEncryption : public TCrypt {
public:
    // An empty random source means SystemRandom.
    TEncryption(QByteArrayView passPhrase, int bufferSize = 4096, int keyMode = 0,
                TRandomSource random = {});

    // Reads the source to its end and writes the container.
    bool EncryptStream(QIODevice& source, QIODevice& dest);
    // Reads `sourceLength` bytes of a container and writes the data. False also
    // when the verifier or the MAC does not match; then whatever reached
    // `dest` must be thrown away.
    bool DecryptStream(QIODevice& source, QIODevice& dest, qint64 sourceLength);

    TOpResult LastResult() const { return FLastResult; }
    // Called after each buffer with the bytes done so far; false stops (orUserBreak).
    std::function<bool(qint64 done)> FOnProgress;

private:
    bool Progress(qint64 done);
    TRandomSource FRandom;
    TOpResult FLastResult = orOk;
};

// Ascii85 without start and end markers: four bytes (most significant first)
// become five characters '!'..'u', four zero bytes become 'z', and a final
// group of n bytes is written as its first n + 1 characters.
namespace Ascii85 {
QByteArray Encode(QByteArrayView bytes);
// False for a character outside the alphabet, a 'z' inside a group, a group
// above 2^32 - 1 or a final group of one character.
bool Decode(QByteArrayView text, TSecretBytes& out);
} // namespace Ascii85

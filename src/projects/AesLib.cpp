/*
 * Encrypts and decrypts streams with a passphrase, and encodes bytes as Ascii85. TCrypt holds the
 * passphrase, a work buffer and an AES context run in counter mode. PBKDF2-HMAC-SHA1 turns the
 * passphrase and salt into an AES key, an HMAC-SHA1 key and a verifier. TEncryption writes the
 * salt and verifier, then the encrypted data, then a truncated HMAC of the encrypted bytes, and
 * reads the same layout back, checking the verifier first and the MAC last. FLastResult reports
 * success, an error or a break from the progress callback.
 */
#include "projects/AesLib.h"

#include <QIODevice>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

// RAND_bytes takes an int count, so larger requests are split into chunks of at most INT_MAX
// bytes. One failed call fails the whole request.
bool SystemRandom(unsigned char* out, std::size_t size) {
    while (size > 0) {
        const int chunk = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
        if (RAND_bytes(out, chunk) != 1) return false;
        out += chunk;
        size -= static_cast<std::size_t>(chunk);
    }
    return true;
}

namespace {

// HMAC-SHA1 through OpenSSL's MAC interface.
class THmacSha1 {
public:
    // Either pointer may stay null; Init then reports the missing context as a failure.
    THmacSha1() {
        FMac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        if (FMac) FCtx = EVP_MAC_CTX_new(FMac);
    }
    ~THmacSha1() {
        EVP_MAC_CTX_free(FCtx);
        EVP_MAC_free(FMac);
    }
    THmacSha1(const THmacSha1&) = delete;
    THmacSha1& operator=(const THmacSha1&) = delete;

    // Selects SHA-1 as the HMAC digest and sets the key; this must succeed before Update and Final
    // are called.
    bool Init(const unsigned char* key, std::size_t keyLength) {
        if (!FCtx) return false;
        char digest[] = "SHA1";
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
        return EVP_MAC_init(FCtx, key, keyLength, params) == 1;
    }
    bool Update(const unsigned char* data, std::size_t size) {
        // A zero-length update is skipped and counts as success.
        return size == 0 || EVP_MAC_update(FCtx, data, size) == 1;
    }
    bool Final(unsigned char (&out)[20]) {
        std::size_t length = 0;
        // Fails unless the full 20-byte SHA-1 HMAC is produced.
        return EVP_MAC_final(FCtx, out, &length, sizeof out) == 1 && length == sizeof out;
    }

private:
    EVP_MAC* FMac = nullptr;
    EVP_MAC_CTX* FCtx = nullptr;
};

// Loops over short reads, and returns false if the device reaches its end or fails before size
// bytes have been read.
bool ReadExactly(QIODevice& device, unsigned char* out, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        const qint64 n = device.read(reinterpret_cast<char*>(out) + done, size - done);
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// A short write counts as a failure.
bool WriteAll(QIODevice& device, const unsigned char* data, qint64 size) {
    return device.write(reinterpret_cast<const char*>(data), size) == size;
}

} // namespace

// Lengths below 32 give mode 1, 32 to 47 give mode 2, and 48 or more give mode 3; for example, a
// 40-byte passphrase gives mode 2.
int TCrypt::ModeForPassPhrase(std::size_t length) {
    if (length < 32) return 1;
    if (length >= 48) return 3;
    return 2;
}

// The passphrase is cut to MaxPassPhrase bytes and the buffer holds at least 16 bytes. A keyMode
// outside 1 to 3 lets the passphrase length choose the mode.
TCrypt::TCrypt(QByteArrayView passPhrase, int bufferSize, int keyMode)
    : FPwd(passPhrase.first(std::min<qsizetype>(passPhrase.size(), MaxPassPhrase))),
      CBufSize(std::max(bufferSize, 16)), CBuffer(static_cast<std::size_t>(CBufSize)) {
    FFixedKey = keyMode >= 1 && keyMode <= 3;
    FMode = FFixedKey ? keyMode : ModeForPassPhrase(FPwd.size());
    // If this returns null, StartCipher fails later.
    FCipher = EVP_CIPHER_CTX_new();
}

TCrypt::~TCrypt() {
    EVP_CIPHER_CTX_free(FCipher); // also clears the expanded key
    WipeMemory(FCounter, sizeof FCounter);
    WipeMemory(FKeyStream, sizeof FKeyStream);
}

bool TCrypt::DeriveKeys(const unsigned char* salt, TSecretBytes& material) const {
    // The material is the AES key, then the HMAC key (KeyLength bytes each), then the verifier,
    // all taken from one PBKDF2 output.
    material.Resize(static_cast<std::size_t>(2 * KeyLength() + VerifierLength));
    return PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(FPwd.data()),
                                  static_cast<int>(FPwd.size()), salt, SaltLength(), Iterations,
                                  static_cast<int>(material.size()), material.data()) == 1;
}

bool TCrypt::StartCipher(const unsigned char* aesKey) {
    if (!FCipher) return false;
    // Modes 1, 2 and 3 select AES-128, 192 and 256. ECB without padding is only used to encrypt
    // single counter blocks, which yields counter mode.
    const EVP_CIPHER* cipher = FMode == 1   ? EVP_aes_128_ecb()
                               : FMode == 2 ? EVP_aes_192_ecb()
                                            : EVP_aes_256_ecb();
    if (EVP_EncryptInit_ex(FCipher, cipher, nullptr, aesKey, nullptr) != 1) return false;
    EVP_CIPHER_CTX_set_padding(FCipher, 0);
    // Each start resets the counter and marks the key stream as used up, so the first data byte
    // produces a fresh block.
    std::fill(std::begin(FCounter), std::end(FCounter), 0);
    FKeyStreamUsed = 16;
    return true;
}

bool TCrypt::ApplyKeyStream(unsigned char* data, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        // The counter is incremented before it is encrypted, so the first block uses byte 0 set to
        // 1.
        if (FKeyStreamUsed == 16) {
            // Only the low 8 bytes carry, as the container's writers do.
            for (int k = 0; k < 8; ++k)
                if (++FCounter[k] != 0) break;
            int produced = 0;
            if (EVP_EncryptUpdate(FCipher, FKeyStream, &produced, FCounter, 16) != 1 ||
                produced != 16)
                return false;
            FKeyStreamUsed = 0;
        }
        // Uses what is left of the current block first: a 5-byte call followed by a 20-byte call
        // takes 11 more bytes from the first block, then 9 from a new one.
        const std::size_t n = std::min<std::size_t>(size - i, 16 - FKeyStreamUsed);
        for (std::size_t k = 0; k < n; ++k)
            data[i + k] ^= FKeyStream[FKeyStreamUsed + k];
        FKeyStreamUsed += static_cast<int>(n);
        i += n;
    }
    return true;
}

TEncryption::TEncryption(QByteArrayView passPhrase, int bufferSize, int keyMode,
                         TRandomSource random)
    : TCrypt(passPhrase, bufferSize, keyMode),
      FRandom(random ? std::move(random) : TRandomSource(SystemRandom)) {}

bool TEncryption::Progress(qint64 done) {
    if (FOnProgress && !FOnProgress(done)) {
        FLastResult = orUserBreak;
        return false;
    }
    return true;
}

bool TEncryption::EncryptStream(QIODevice& source, QIODevice& dest) {
    // Set first so every early return reports an error; Progress overrides it with a user break.
    FLastResult = orError;
    unsigned char salt[16];
    const int keyLength = KeyLength();
    TSecretBytes material;
    // Each stream gets a fresh salt from the random source.
    if (!FRandom(salt, static_cast<std::size_t>(SaltLength())) || !DeriveKeys(salt, material))
        return false;
    THmacSha1 mac;
    // The encryption key comes first in the material, with the HMAC key right after it.
    if (!StartCipher(material.data()) ||
        !mac.Init(material.data() + keyLength, static_cast<std::size_t>(keyLength)))
        return false;
    // The verifier follows the salt, so decryption can reject a wrong passphrase before it reads
    // any data.
    if (!WriteAll(dest, salt, SaltLength()) ||
        !WriteAll(dest, material.data() + 2 * keyLength, VerifierLength))
        return false;
    // The keys now live in the cipher and MAC contexts.
    material.Wipe();

    qint64 done = 0;
    for (;;) {
        const qint64 n = source.read(reinterpret_cast<char*>(CBuffer.data()), CBufSize);
        if (n < 0) return false;
        if (n == 0) break;
        // Each chunk is encrypted first, then the encrypted bytes are fed to the MAC.
        if (!ApplyKeyStream(CBuffer.data(), static_cast<std::size_t>(n)) ||
            !mac.Update(CBuffer.data(), static_cast<std::size_t>(n)) ||
            !WriteAll(dest, CBuffer.data(), n))
            return false;
        done += n;
        // A false answer from the callback stops here with orUserBreak.
        if (!Progress(done)) return false;
    }
    // Clears the plain text left in the work buffer.
    WipeMemory(CBuffer.data(), CBuffer.size());
    unsigned char code[20];
    // Only the first MacLength bytes of the HMAC are written.
    if (!mac.Final(code) || !WriteAll(dest, code, MacLength)) return false;
    FLastResult = orOk;
    return true;
}

bool TEncryption::DecryptStream(QIODevice& source, QIODevice& dest, qint64 sourceLength) {
    FLastResult = orError;
    const int keyLength = KeyLength();
    const qint64 header = SaltLength() + VerifierLength;
    // The length is needed because the MAC trails the data; a source shorter than the header plus
    // the MAC fails.
    if (sourceLength < header + MacLength) return false;
    unsigned char head[18];
    // head holds the salt followed by the verifier.
    if (!ReadExactly(source, head, header)) return false;
    TSecretBytes material;
    if (!DeriveKeys(head, material)) return false;
    // Compares the stored verifier with the derived one in constant time.
    if (CRYPTO_memcmp(material.data() + 2 * keyLength, head + SaltLength(), VerifierLength) != 0)
        return false;
    THmacSha1 mac;
    if (!StartCipher(material.data()) ||
        !mac.Init(material.data() + keyLength, static_cast<std::size_t>(keyLength)))
        return false;
    material.Wipe();

    // Exactly the bytes between the header and the trailing MAC are decrypted, CBufSize bytes at a
    // time.
    qint64 left = sourceLength - header - MacLength;
    qint64 done = 0;
    while (left > 0) {
        const qint64 n = std::min<qint64>(left, CBufSize);
        if (!ReadExactly(source, CBuffer.data(), n)) return false;
        // The MAC covers the encrypted bytes.
        if (!mac.Update(CBuffer.data(), static_cast<std::size_t>(n)) ||
            !ApplyKeyStream(CBuffer.data(), static_cast<std::size_t>(n)) ||
            !WriteAll(dest, CBuffer.data(), n))
            return false;
        left -= n;
        done += n;
        if (!Progress(done)) return false;
    }
    WipeMemory(CBuffer.data(), CBuffer.size());
    unsigned char stored[MacLength];
    unsigned char code[20];
    if (!ReadExactly(source, stored, MacLength) || !mac.Final(code)) return false;
    // The truncated MAC is compared in constant time; a mismatch leaves FLastResult at orError.
    if (CRYPTO_memcmp(code, stored, MacLength) != 0) return false;
    FLastResult = orOk;
    return true;
}

namespace Ascii85 {

// Each group of 4 bytes becomes 5 base-85 digits counted from '!'. A last group of k bytes is
// padded with zeros and emits k + 1 digits, so 1 byte gives 2 digits. An all-zero full group is
// written as 'z'.
QByteArray Encode(QByteArrayView bytes) {
    QByteArray out;
    out.reserve(bytes.size() / 4 * 5 + 5);
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; i += 4) {
        const qsizetype groupSize = std::min<qsizetype>(4, n - i);
        uint32_t value = 0;
        for (int k = 0; k < 4; ++k)
            value = (value << 8) | (k < groupSize ? d[i + k] : 0u);
        if (value == 0 && groupSize == 4) {
            out += 'z';
            continue;
        }
        char digits[5];
        for (int k = 4; k >= 0; --k) {
            digits[k] = static_cast<char>('!' + value % 85);
            value /= 85;
        }
        out.append(digits, groupSize + 1);
    }
    return out;
}

// Reverses Encode. 'z' is accepted only at a group boundary, and any character outside '!' to 'u'
// fails, whitespace included, as does a 5-digit group above 32 bits. Any earlier content of out is
// wiped first.
bool Decode(QByteArrayView text, TSecretBytes& out) {
    out.Wipe();
    out.Reserve(static_cast<std::size_t>(text.size() / 5 * 4 + 4));
    uint64_t value = 0;
    int count = 0;
    for (const char c : text) {
        if (c == 'z' && count == 0) {
            const unsigned char zeros[4] = {0, 0, 0, 0};
            out.Append(zeros, 4);
            continue;
        }
        if (c < '!' || c > 'u') return false;
        value = value * 85 + static_cast<uint64_t>(c - '!');
        if (++count == 5) {
            if (value > 0xFFFFFFFFu) return false;
            const unsigned char group[4] = {
                static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
            out.Append(group, 4);
            value = 0;
            count = 0;
        }
    }
    // A single trailing digit cannot carry a byte, while 2 to 4 trailing digits give 1 to 3 bytes.
    if (count == 1) return false;
    if (count > 1) {
        // Pad with the highest digit so the kept bytes come out as written.
        for (int k = count; k < 5; ++k)
            value = value * 85 + 84;
        if (value > 0xFFFFFFFFu) return false;
        for (int k = 0; k < count - 1; ++k)
            out.Append(static_cast<unsigned char>(value >> (24 - 8 * k)));
    }
    return true;
}

} // namespace Ascii85

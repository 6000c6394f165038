#pragma once

#include <QByteArrayView>
#include <cstddef>
#include <vector>

// A byte buffer for pass phrases, keys and plain passwords: it cannot be
// copied by accident, and its bytes are overwritten with zeros before the
// memory is given back (also when it grows).
class TSecretBytes {
public:
    TSecretBytes() = default;
    explicit TSecretBytes(std::size_t size) : FData(size, 0) {}
    explicit TSecretBytes(QByteArrayView bytes);
    TSecretBytes(const TSecretBytes&) = delete;
    TSecretBytes& operator=(const TSecretBytes&) = delete;
    TSecretBytes(TSecretBytes&& other) noexcept : FData(std::move(other.FData)) {
        other.FData.clear();
    }
    TSecretBytes& operator=(TSecretBytes&& other) noexcept;
    ~TSecretBytes() { Wipe(); }

    unsigned char* data() { return FData.data(); }
    const unsigned char* data() const { return FData.data(); }
    std::size_t size() const { return FData.size(); }
    bool empty() const { return FData.empty(); }
    unsigned char& operator[](std::size_t i) { return FData[i]; }
    unsigned char operator[](std::size_t i) const { return FData[i]; }

    // Keeps the content; the old block is wiped when the buffer moves.
    void Reserve(std::size_t capacity);
    void Append(const unsigned char* bytes, std::size_t count);
    void Append(unsigned char byte) { Append(&byte, 1); }
    void Resize(std::size_t size); // cutting wipes the dropped bytes
    // Overwrites the bytes with zeros and empties the buffer.
    void Wipe();

    QByteArrayView View() const {
        return QByteArrayView(reinterpret_cast<const char*>(FData.data()),
                              static_cast<qsizetype>(FData.size()));
    }

private:
    std::vector<unsigned char> FData;
};

// Overwrites memory with zeros in a way the optimiser keeps.
void WipeMemory(void* data, std::size_t size);

/*
 * Hashes files with SHA-256 and holds a package against the size and digest of a release. Both
 * entry points open the path themselves and leave the reading to digest_of, which starts at the
 * descriptor's current position. verify_update_file takes size and digest from one descriptor, so
 * a path replaced meanwhile cannot split the two checks. An empty optional means success there,
 * but failure from file_sha256 and digest_of.
 */
#include "release/verify.hpp"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <vector>

namespace nortavine::about {

namespace {

constexpr std::size_t kDigestBlock = 65536;

// Closes the descriptor but frees nothing: the unique_ptr holds the address of a local int, which
// must be declared before it.
struct FileCloser {
    void operator()(const int* fd) const {
        if (fd && *fd >= 0) ::close(*fd);
    }
};

// The digest of an open file from its current position to its end.
std::optional<std::string> digest_of(int fd) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
    std::vector<unsigned char> block(kDigestBlock);
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0) {
            // A signal interrupted the read before any byte arrived; the same block is tried
            // again.
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        if (EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(got)) != 1) return std::nullopt;
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) return std::nullopt;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0x3F becomes "3f".
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 0x0F]);
    }
    return text;
}

} // namespace

std::optional<std::string> file_sha256(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    std::unique_ptr<int, FileCloser> closer(&fd);
    return digest_of(fd);
}

std::optional<std::string> verify_update_file(const std::filesystem::path& package, const UpdateRelease& release) {
    int fd = ::open(package.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::string(kPackageUnopenable);
    std::unique_ptr<int, FileCloser> closer(&fd);
    struct stat facts {};
    if (::fstat(fd, &facts) != 0) return std::string(kPackageSizeUnknown);
    if (!S_ISREG(facts.st_mode) || static_cast<std::uint64_t>(facts.st_size) != release.size)
        return std::string(kPackageIncomplete);
    const auto digest = digest_of(fd);
    if (!digest) return std::string(kPackageUnreadable);
    // A plain text comparison, so release.sha256 must already be in lower case.
    if (*digest != release.sha256) return std::string(kPackageCorrupt);
    return std::nullopt;
}

} // namespace nortavine::about

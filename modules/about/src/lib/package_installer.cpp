// The desktop's package installer, reached through xdg-open: the program the desktop opens
// .deb files with (a software centre or a package installer) shows the package and asks the
// household before it installs anything, with the rights it asks for itself.
#include "nortavine/modules/about.hpp"

#include "nortavine/system/desktop_open.hpp"

namespace nortavine {

namespace {

class XdgOpenInstaller final : public PackageInstaller {
public:
    std::expected<void, std::string> open_package(const std::filesystem::path& package) override {
        return open_with_desktop(package.string());
    }
};

} // namespace

std::shared_ptr<PackageInstaller> desktop_package_installer() { return std::make_shared<XdgOpenInstaller>(); }

} // namespace nortavine

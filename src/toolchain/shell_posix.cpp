// PLACEHOLDER until the toolchain is built.
#include "toolchain/platformshell.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

class PosixShell : public Shell {
public:
    void OpenDocument(const QString& path) override { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

}  // namespace

std::unique_ptr<Shell> makePlatformShell()
{
    return std::make_unique<PosixShell>();
}

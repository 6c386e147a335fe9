// An image format plug-in as another user would plant it next to the program: it claims the formats
// the program reads, and leaves a mark the moment it is loaded.
#include <QImageIOPlugin>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Runs when the library is loaded, before anything asks it for a picture.
const bool marked = [] {
    if (const char *mark = std::getenv("QUILTORA_PLANTED_MARK")) {
        const int fd = ::open(mark, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    return true;
}();

} // namespace

class PlantedPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "planted.json")
public:
    Capabilities capabilities(QIODevice *, const QByteArray &) const override { return {}; }
    QImageIOHandler *create(QIODevice *, const QByteArray &) const override { return nullptr; }
};

#include "plantedplugin.moc"

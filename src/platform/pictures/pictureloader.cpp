#include "platform/pictures/pictureloader.h"

#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>

namespace quiltora {

Picture PictureRead::takePicture() const
{
    if (failure)
        std::rethrow_exception(failure);
    return picture;
}

PictureRead readPictureHere(const PictureReadRequest &request)
{
    PictureRead read;
    if (request.time) {
        read.time = fileDosDateTime(request.path);
        if (!read.time)
            return read;
    }
    if (!request.picture || (request.regularFilesOnly && !QFileInfo(request.path).isFile()))
        return read;
    try {
        read.picture = Picture::load(request.path, request.coverSide);
        // the decode a first paint would wait for
        read.picture.decodedSize();
    } catch (...) {
        read.failure = std::current_exception();
    }
    return read;
}

namespace {

QThreadPool &readers()
{
    // Never destroyed: its destructor would wait for a worker blocked on a share that is gone.
    static QThreadPool *pool = new QThreadPool;
    return *pool;
}

} // namespace

QFuture<PictureRead> readPictureAway(const PictureReadRequest &request)
{
    auto promise = std::make_shared<QPromise<PictureRead>>();
    QFuture<PictureRead> future = promise->future();
    promise->start();
    readers().start([promise, request] {
        promise->addResult(readPictureHere(request));
        promise->finish();
    });
    return future;
}

} // namespace quiltora

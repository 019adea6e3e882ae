#pragma once
// Internal to textures: decodes pictures on a few worker threads, so that loading a picture costs
// the main thread only reading its file, and its first draw only the upload. Only the compressed
// bytes and the decoded pixels cross threads; textures, their reference counts and GL stay on the
// main thread. Without threads (the browser build) a picture is decoded when it is first taken.
#include "engine/render/ImageIO.h"

#include <functional>
#include <memory>
#include <vector>

namespace eng {

struct PictureJob;

class PictureDecoder {
public:
    using Job = PictureJob;
    // A job decoding a picture's file bytes to premultiplied RGBA8: queued for the workers when
    // `background`, else decoded by the first take(); halved as setHalving() says.
    static std::shared_ptr<Job> submit(std::vector<uint8_t> file, bool background, bool halveWidth = false,
                                       bool halveHeight = false);
    // The decoded pixels: at once when a worker is done, after it when one is on it, or decoded
    // here when none has started. False when the data does not decode. Once per job.
    static bool take(const std::shared_ptr<Job>& job, image::Pixels& out);
    // Asks for the pixels halved across their width and/or height (image::halve) once decoded, if
    // the decoding has not started yet; take() gives them as they are, at their own size.
    static void setHalving(const std::shared_ptr<Job>& job, bool acrossWidth, bool acrossHeight);
    // Whether take() would return without decoding or waiting.
    static bool isDone(const std::shared_ptr<Job>& job);
    // Bytes of decoded pixels the job holds for its take() (0 before it is decoded and after).
    static size_t heldBytes(const std::shared_ptr<Job>& job);
    // Drops a job nobody will take (its texture went before its first draw).
    static void cancel(const std::shared_ptr<Job>& job);
    // Runs other picture work (encoding a PNG, writing it) on a worker; at once without threads.
    // The work must touch nothing but what it owns.
    static void runInBackground(std::function<void()> work);
    // While held, pictures submitted for the background wait instead of going to the workers
    // (one taken meanwhile is decoded by its take()); letting go hands them over in order. Holds
    // count: each is let go once, and the last to go hands them over (a run that never uploads
    // holds for good, whatever the start-up's own short holds do).
    static void holdBackground(bool hold);
    // Ends the workers once the work in hand is done (queued pictures are then decoded when taken,
    // queued work runs here); the next picture starts them again. The run's end calls it, so that
    // no worker is busy while the process exits.
    static void stopWorkers();
};

} // namespace eng

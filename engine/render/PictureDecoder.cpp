#include "engine/render/PictureDecoder.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace eng {

struct PictureJob {
    enum class State { Queued, Running, Done, Taken };
    std::vector<uint8_t> file;
    image::Pixels pixels;
    bool decoded = false;
    State state = State::Queued;
    // How the texture wants its pixels halved (set under the pool's lock).
    bool halveWidth = false, halveHeight = false;
};

namespace {

using Job = PictureJob;

// The browser build has no threads: a picture is decoded when it is first taken.
#ifdef __EMSCRIPTEN__
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

// The cores this process may run on: a process confined to two (taskset, a container's CPU set)
// gains nothing from more workers than that, and pays for their contention.
unsigned usableCores() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return (unsigned)CPU_COUNT(&set);
#endif
    return std::thread::hardware_concurrency();
}

void decode(Job& job, bool halveWidth, bool halveHeight) {
    job.decoded = image::decodePixels(job.file.data(), job.file.size(), true, job.pixels);
    std::vector<uint8_t>().swap(job.file);
    if (job.decoded && (halveWidth || halveHeight))
        job.decoded = image::halve(job.pixels, halveWidth, halveHeight);
}

class Pool {
public:
    void submit(const std::shared_ptr<Job>& job) {
        if (!kThreads) return;
        std::lock_guard<std::mutex> lock(_mutex);
        if (_holding) {
            _held.push_back(job);
            return;
        }
        startWorkers();
        _queue.push_back(job);
        _work.notify_one();
    }

    void hold(bool on) {
        std::lock_guard<std::mutex> lock(_mutex);
        if (on)
            ++_holding;
        else if (_holding > 0)
            --_holding;
        if (_holding > 0 || _held.empty()) return;
        startWorkers();
        for (auto& job : _held)
            _queue.push_back(std::move(job));
        _held.clear();
        _work.notify_all();
    }

    void submit(std::function<void()> task) {
        if (!kThreads) {
            task();
            return;
        }
        std::lock_guard<std::mutex> lock(_mutex);
        startWorkers();
        _tasks.push_back(std::move(task));
        _work.notify_one();
    }

    void stop() {
        std::deque<std::function<void()>> tasks;
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
            _queue.clear(); // still Queued: take() decodes them itself
            _held.clear();
            tasks.swap(_tasks);
            workers.swap(_workers);
        }
        _work.notify_all();
        for (std::thread& t : workers)
            t.join();
        for (auto& task : tasks)
            task();
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = false;
    }

    void startWorkers() {
        if (_workers.empty()) {
            // A few at most: the start-up's pictures decode side by side, and the main thread
            // keeps a core of its own.
            const unsigned cores = usableCores();
            const unsigned n = cores > 2 ? std::min(4u, cores - 1) : 1;
            for (unsigned i = 0; i < n; ++i)
                _workers.emplace_back([this] { run(); });
        }
    }

    bool take(const std::shared_ptr<Job>& job, image::Pixels& out) {
        std::unique_lock<std::mutex> lock(_mutex);
        if (job->state == Job::State::Queued) {
            unqueue(job);
            job->state = Job::State::Running;
            const bool hw = job->halveWidth, hh = job->halveHeight;
            lock.unlock();
            decode(*job, hw, hh);
            lock.lock();
            job->state = Job::State::Done;
        }
        _done.wait(lock, [&] { return job->state != Job::State::Running; });
        if (job->state != Job::State::Done) return false;
        job->state = Job::State::Taken;
        out = std::move(job->pixels);
        return job->decoded;
    }

    void setHalving(const std::shared_ptr<Job>& job, bool width, bool height) {
        std::lock_guard<std::mutex> lock(_mutex);
        job->halveWidth = width;
        job->halveHeight = height;
    }

    size_t heldBytes(const std::shared_ptr<Job>& job) {
        std::lock_guard<std::mutex> lock(_mutex);
        if (job->state != Job::State::Done || !job->pixels.data) return 0;
        return (size_t)job->pixels.width * job->pixels.height * 4;
    }

    bool isDone(const std::shared_ptr<Job>& job) {
        if (!kThreads) return false;
        std::lock_guard<std::mutex> lock(_mutex);
        return job->state == Job::State::Done;
    }

    void cancel(const std::shared_ptr<Job>& job) {
        std::lock_guard<std::mutex> lock(_mutex);
        if (job->state == Job::State::Queued) {
            unqueue(job);
            job->state = Job::State::Taken;
        }
    }

private:
    void unqueue(const std::shared_ptr<Job>& job) {
        auto it = std::find(_queue.begin(), _queue.end(), job);
        if (it != _queue.end()) _queue.erase(it);
        auto held = std::find(_held.begin(), _held.end(), job);
        if (held != _held.end()) _held.erase(held);
    }

    void run() {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            // Tasks run one at a time, in the order given: two writes of one file (two quick
            // shares) must neither overlap nor land in the wrong order.
            _work.wait(lock,
                       [&] { return _stopping || !_queue.empty() || (!_tasks.empty() && !_taskRunning); });
            if (_stopping) return;
            if (_queue.empty()) {
                std::function<void()> task = std::move(_tasks.front());
                _tasks.pop_front();
                _taskRunning = true;
                lock.unlock();
                task();
                task = nullptr;
                lock.lock();
                _taskRunning = false;
                _work.notify_all();
                continue;
            }
            std::shared_ptr<Job> job = std::move(_queue.front());
            _queue.pop_front();
            job->state = Job::State::Running;
            const bool hw = job->halveWidth, hh = job->halveHeight;
            lock.unlock();
            decode(*job, hw, hh);
            lock.lock();
            job->state = Job::State::Done;
            _done.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _work, _done;
    std::deque<std::shared_ptr<Job>> _queue;
    std::deque<std::shared_ptr<Job>> _held; // submitted while holding: for the workers later
    std::deque<std::function<void()>> _tasks;
    std::vector<std::thread> _workers;
    bool _stopping = false;
    bool _taskRunning = false;
    int _holding = 0; // holds not yet let go
};

// Lives to the end of the process, like the texture cache whose pictures it decodes: textures may
// still be released while statics are destroyed. Idle workers wait on the queue until the end.
Pool& pool() {
    static Pool* instance = new Pool();
    return *instance;
}

} // namespace

std::shared_ptr<Job> PictureDecoder::submit(std::vector<uint8_t> file, bool background, bool halveWidth,
                                            bool halveHeight) {
    auto job = std::make_shared<Job>();
    job->file = std::move(file);
    job->halveWidth = halveWidth;
    job->halveHeight = halveHeight;
    if (background) pool().submit(job);
    return job;
}

bool PictureDecoder::take(const std::shared_ptr<Job>& job, image::Pixels& out) {
    return job && pool().take(job, out);
}

void PictureDecoder::setHalving(const std::shared_ptr<Job>& job, bool acrossWidth, bool acrossHeight) {
    if (job) pool().setHalving(job, acrossWidth, acrossHeight);
}

bool PictureDecoder::isDone(const std::shared_ptr<Job>& job) {
    return job && pool().isDone(job);
}

size_t PictureDecoder::heldBytes(const std::shared_ptr<Job>& job) {
    return job ? pool().heldBytes(job) : 0;
}

void PictureDecoder::cancel(const std::shared_ptr<Job>& job) {
    if (job) pool().cancel(job);
}

void PictureDecoder::runInBackground(std::function<void()> work) {
    if (work) pool().submit(std::move(work));
}

void PictureDecoder::holdBackground(bool hold) {
    pool().hold(hold);
}

void PictureDecoder::stopWorkers() {
    pool().stop();
}

} // namespace eng

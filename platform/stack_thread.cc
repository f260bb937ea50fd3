/*
 * Runs a callable on a pthread of a chosen stack size and blocks until it ends, carrying any
 * exception back through a Job on the caller's stack.
 */
#include "platform/stack_thread.h"

#include <pthread.h>

#include <exception>
#include <string>
#include <system_error>

namespace platform {
namespace {

struct Job {
  const std::function<void()>* work;
  std::exception_ptr failure;
};

void* runJob(void* data) {
  auto& job = *static_cast<Job*>(data);
  try {
    (*job.work)();
  } catch (...) {
    // An exception must not leave a pthread's start routine, which would end the program, so it is
    // kept for the caller to rethrow.
    job.failure = std::current_exception();
  }
  return nullptr;
}

std::string sizeText(std::size_t bytes) {
  // 8388608 gives "8MiB", while 1000000 gives "1000000 bytes".
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + "MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

void runOnThreadWithStack(std::size_t stackBytes, const std::function<void()>& work) {
  const std::string what = "unable to create thread with " + sizeText(stackBytes) + " stack";
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes)) throw std::system_error(error, std::generic_category(), what);
  int error = pthread_attr_setstacksize(&attributes, stackBytes);
  Job job{&work, nullptr};
  pthread_t thread;
  if (!error) error = pthread_create(&thread, &attributes, runJob, &job);
  pthread_attr_destroy(&attributes);
  if (error) throw std::system_error(error, std::generic_category(), what);
  // Joining comes before job is read or leaves scope, since the thread writes to it.
  if (int joined = pthread_join(thread, nullptr))
    throw std::system_error(joined, std::generic_category(), "pthread_join");
  if (job.failure) std::rethrow_exception(job.failure);
}

}  // namespace platform

#pragma once
// The host's output files: each goes only to a regular file or to a path that does not exist yet,
// is written to a private temporary beside it and renamed into place once every output is complete.

#include <string>
#include <utility>
#include <vector>

// The path that writing to `path` reaches: symbolic links followed to their end. Throws HostError
// when that is anything but a regular file or a path that does not exist yet (a folder, a device,
// a FIFO, a socket).
std::string OutputTarget(const std::string& path);

// Throws HostError naming both options when two of the (option, path) pairs name the same file,
// through links or other spellings of the path included. Empty paths are skipped.
void RefuseSameFiles(const std::vector<std::pair<std::string, std::string>>& files);

// An output being written: an empty temporary made beside the output's target (CreateStagingFile)
// and held open. A file never committed is removed, so a failed command leaves nothing beside it.
class StagedFile
{
public:
  // Throws HostError.
  explicit StagedFile(const std::string& path);
  ~StagedFile();
  StagedFile(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  StagedFile& operator=(StagedFile&&) = delete;

  const std::string& Path() const { return mPath; }
  // The open temporary, for writing; -1 once finished.
  int Descriptor() const { return mDescriptor; }
  // Writes all bytes at the descriptor's position; throws HostError.
  void Write(const void* bytes, size_t size);
  // Closes the temporary; throws HostError when the data did not reach it.
  void Finish();

private:
  friend void CommitAll(const std::vector<StagedFile*>& files);

  std::string mPath;
  std::string mTarget;
  std::string mTemporaryPath; // empty once committed or moved from
  int mDescriptor = -1;
};

// Finishes every file and checks every target again, then renames each into place; throws
// HostError before any rename when one of them fails.
void CommitAll(const std::vector<StagedFile*>& files);

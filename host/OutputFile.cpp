#include "host/OutputFile.h"

#if defined(_WIN32)
#include "platform/win/Windows.h"

#include <fcntl.h>
#include <io.h>

#include <cstdlib>
#include <filesystem>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>

#include "host/HostError.h"
#include "platform/win/FileNames.h"

namespace
{
std::string Reason(int error)
{
  return std::string(" (") + std::strerror(error) + ")";
}

#if defined(_WIN32)
// What the file system tells of a path: its identity (volume and file index, the device and inode of
// Windows) and whether it is a regular file.
struct PathStatus
{
  DWORD mVolume = 0;
  uint64_t mIndex = 0;
  bool mIsRegular = false;
};

// Nothing when the path does not exist; throws HostError when it cannot be looked up.
std::optional<PathStatus> StatusOf(const std::string& path)
{
  const HANDLE file =
      CreateFileW(FilePathFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE)
  {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    throw HostError(path + ": cannot be written (error " + std::to_string(error) + ")");
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool isDisk = GetFileType(file) == FILE_TYPE_DISK;
  const bool known = isDisk && GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  PathStatus status;
  if (!known) return status; // a device: no regular file
  status.mVolume = info.dwVolumeSerialNumber;
  status.mIndex = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  status.mIsRegular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return status;
}

std::string ParentOf(const std::string& path)
{
  const std::filesystem::path parent = FilePathFromUtf8(path).parent_path();
  return parent.empty() ? "." : Utf8FromFilePath(parent);
}

struct FileIdentity
{
  DWORD mVolume = 0;
  uint64_t mIndex = 0;
  std::string mName; // of a path that does not exist yet, in upper case, in the folder (mVolume, mIndex)
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
  try
  {
    if (const std::optional<PathStatus> status = StatusOf(path))
      return FileIdentity{status->mVolume, status->mIndex, {}};
    const std::optional<PathStatus> folder = StatusOf(ParentOf(path));
    if (!folder) return std::nullopt;
    // Names differing only in case name the same file.
    std::string name = Utf8FromFilePath(FilePathFromUtf8(path).filename());
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return FileIdentity{folder->mVolume, folder->mIndex, name};
  }
  catch (const HostError&)
  {
    return std::nullopt;
  }
}
#else
std::string ParentOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Links followed before a path counts as a loop, as the kernel's limit.
constexpr int kMaxLinkHops = 40;

// The path with symbolic links followed; `status` is the end's, or nothing when it does not exist.
// Returns nothing with errno set when the path cannot be looked up.
std::optional<std::string> FollowLinks(const std::string& path, std::optional<struct stat>& status)
{
  std::string current = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop)
  {
    struct stat st
    {
    };
    if (lstat(current.c_str(), &st) != 0)
    {
      if (errno != ENOENT) return std::nullopt;
      status.reset();
      return current;
    }
    if (!S_ISLNK(st.st_mode))
    {
      status = st;
      return current;
    }
    std::string link(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t length = readlink(current.c_str(), link.data(), link.size());
    if (length < 0) return std::nullopt;
    link.resize(size_t(length));
    current = link.starts_with('/') ? link : ParentOf(current) + "/" + link;
  }
  errno = ELOOP;
  return std::nullopt;
}

struct FileIdentity
{
  dev_t mDevice = 0;
  ino_t mInode = 0;
  std::string mName; // of a path that does not exist yet, in the folder (mDevice, mInode)
  bool operator==(const FileIdentity&) const = default;
};

// Nothing when the path cannot be looked up (its reader or writer reports that).
std::optional<FileIdentity> IdentityOf(const std::string& path)
{
  std::optional<struct stat> status;
  const std::optional<std::string> target = FollowLinks(path, status);
  if (!target) return std::nullopt;
  if (status) return FileIdentity{status->st_dev, status->st_ino, {}};
  struct stat folder
  {
  };
  if (stat(ParentOf(*target).c_str(), &folder) != 0) return std::nullopt;
  return FileIdentity{folder.st_dev, folder.st_ino, NameOf(*target)};
}
#endif
} // namespace

#if defined(_WIN32)
std::string OutputTarget(const std::string& path)
{
  // A link is followed to its end, so that the rename replaces the file it leads to.
  std::error_code error;
  const std::filesystem::path given = FilePathFromUtf8(path);
  const std::string target = std::filesystem::is_symlink(std::filesystem::symlink_status(given, error))
                                 ? Utf8FromFilePath(std::filesystem::weakly_canonical(given, error))
                                 : path;
  const std::optional<PathStatus> status = StatusOf(target);
  if (status && !status->mIsRegular)
    throw HostError(path + ": not a regular file (outputs replace only regular files)");
  return target;
}
#else
std::string OutputTarget(const std::string& path)
{
  std::optional<struct stat> status;
  const std::optional<std::string> target = FollowLinks(path, status);
  if (!target) throw HostError(path + ": cannot be written" + Reason(errno));
  if (status && !S_ISREG(status->st_mode))
    throw HostError(path + ": not a regular file (outputs replace only regular files)");
  return *target;
}
#endif

void RefuseSameFiles(const std::vector<std::pair<std::string, std::string>>& files)
{
  std::vector<std::optional<FileIdentity>> identities;
  for (const auto& [option, path] : files)
    identities.push_back(path.empty() ? std::nullopt : IdentityOf(path));
  for (size_t i = 0; i < files.size(); ++i)
    for (size_t j = i + 1; j < files.size(); ++j)
      if (identities[i] && identities[i] == identities[j])
        throw HostError(files[i].first + " " + files[i].second + " and " + files[j].first + " " +
                        files[j].second + " are the same file");
}

StagedFile::StagedFile(const std::string& path) : mPath(path), mTarget(OutputTarget(path))
{
  mDescriptor = CreateStagingFile(mTarget, mTemporaryPath);
  if (mDescriptor < 0) throw HostError(path + ": cannot be written" + Reason(errno));
}

StagedFile::~StagedFile()
{
  if (mDescriptor >= 0) close(mDescriptor);
  if (!mTemporaryPath.empty()) RemoveFile(mTemporaryPath);
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : mPath(std::move(other.mPath)), mTarget(std::move(other.mTarget)),
      mTemporaryPath(std::exchange(other.mTemporaryPath, {})),
      mDescriptor(std::exchange(other.mDescriptor, -1))
{
}

void StagedFile::Write(const void* bytes, size_t size)
{
  const char* at = static_cast<const char*>(bytes);
  while (size > 0)
  {
    const ssize_t written = write(mDescriptor, at, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw HostError(mPath + ": writing failed" + Reason(written < 0 ? errno : ENOSPC));
    at += written;
    size -= size_t(written);
  }
}

void StagedFile::Finish()
{
  if (mDescriptor < 0) return;
  const int closed = close(mDescriptor);
  mDescriptor = -1;
  if (closed != 0) throw HostError(mPath + ": writing failed" + Reason(errno));
}

void CommitAll(const std::vector<StagedFile*>& files)
{
  for (StagedFile* file : files)
  {
    file->Finish();
    // What the output reaches now, should the path have changed while it was written.
    if (OutputTarget(file->mPath) != file->mTarget)
      throw HostError(file->mPath + ": changed while it was written");
  }
  for (StagedFile* file : files)
  {
    if (RenameOver(file->mTemporaryPath, file->mTarget) != 0)
#if defined(_WIN32)
      throw HostError(file->mPath + ": cannot be written (error " + std::to_string(GetLastError()) + ")");
#else
      throw HostError(file->mPath + ": cannot be written" + Reason(errno));
#endif
    file->mTemporaryPath.clear();
  }
}

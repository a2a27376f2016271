/*
 * Converts between UTF-8 strings and native paths, with a Windows branch through UTF-16 and a
 * POSIX branch that passes bytes through. CreateStagingFile makes a new file beside a target,
 * named after it with a random suffix. RenameOver can move that file over the target, and
 * RemoveFile can delete it. PrintUtf8 writes UTF-8 text so that a Windows console shows it
 * correctly.
 */
#include "platform/win/FileNames.h"

#if defined(_WIN32)
#include "platform/win/Windows.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <random>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdint>

namespace
{
// The staging name's end: a dot and six random characters.
constexpr size_t kStagingSuffixLength = 7;
} // namespace

#if defined(_WIN32)
std::wstring WideFromUtf8(std::string_view utf8)
{
  if (utf8.empty()) return {};
  // The first call measures the UTF-16 length and the second fills the string. Empty input returns
  // early because a zero length cannot be converted.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring wide(size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide)
{
  if (wide.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::filesystem::path FilePathFromUtf8(std::string_view utf8)
{
  return std::filesystem::path(WideFromUtf8(utf8));
}

std::string Utf8FromFilePath(const std::filesystem::path& path)
{
  // On Windows native() is UTF-16, so it goes through Utf8FromWide.
  return Utf8FromWide(path.native());
}

int CreateStagingFile(const std::string& target, std::string& temporaryPath)
{
  // The limit of a name in UTF-16 units (NTFS, and FAT's long names).
  constexpr size_t kMaxName = 255;
  const std::filesystem::path path = FilePathFromUtf8(target);
  std::wstring name = path.filename().native();
  // Example: a 252-unit name plus the 7-unit suffix exceeds 255, so the name is cut to 248 units,
  // or to 247 if unit 248 is the low half of a surrogate pair.
  if (name.size() + kStagingSuffixLength > kMaxName)
  {
    size_t cut = kMaxName - kStagingSuffixLength;
    if (name[cut] >= 0xDC00 && name[cut] <= 0xDFFF) --cut; // not between the halves of a surrogate pair
    name.resize(cut);
  }
  static constexpr wchar_t kCharacters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  // The array's size counts its terminating null, so the size minus 2 indexes just the 36
  // characters.
  std::uniform_int_distribution<size_t> pick(0, std::size(kCharacters) - 2);
  for (int attempt = 0; attempt < 100; ++attempt)
  {
    std::wstring staging = name + L".";
    while (staging.size() < name.size() + kStagingSuffixLength)
      staging += kCharacters[pick(random)];
    const std::filesystem::path stagingPath = path.parent_path() / staging;
    // _O_EXCL makes the open fail when the name already exists, so an existing file is never
    // reused.
    const int descriptor =
        _wopen(stagingPath.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor >= 0)
    {
      temporaryPath = Utf8FromFilePath(stagingPath);
      return descriptor;
    }
    // Only a name clash earns another try, up to 100 tries; any other error fails at once and
    // leaves temporaryPath unchanged.
    if (errno != EEXIST) return -1;
  }
  return -1;
}

int RemoveFile(const std::string& path)
{
  return _wunlink(FilePathFromUtf8(path).c_str());
}

int RenameOver(const std::string& from, const std::string& to)
{
  if (MoveFileExW(FilePathFromUtf8(from).c_str(), FilePathFromUtf8(to).c_str(), MOVEFILE_REPLACE_EXISTING))
    return 0;
  // Every failure is reported as EACCES, whatever the system's reason, so callers can read errno
  // as they would after rename.
  errno = EACCES;
  return -1;
}

void PrintUtf8(std::FILE* stream, std::string_view utf8)
{
  // GetConsoleMode succeeds only on a console, so a redirected stream takes the byte path below.
  const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode))
  {
    const std::wstring wide = WideFromUtf8(utf8);
    // The stream is flushed first so that text it has buffered appears before this console write.
    std::fflush(stream);
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), DWORD(wide.size()), &written, nullptr);
    return;
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}
#else
std::filesystem::path FilePathFromUtf8(std::string_view utf8)
{
  return std::filesystem::path(std::string(utf8));
}

std::string Utf8FromFilePath(const std::filesystem::path& path)
{
  return path.native();
}

int CreateStagingFile(const std::string& target, std::string& temporaryPath)
{
  const size_t slash = target.find_last_of('/');
  // folder keeps its trailing slash, and a target without a slash uses "." only for the name
  // limit.
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
  const size_t maxName = limit > 0 ? size_t(limit) : size_t(NAME_MAX);
  if (name.size() + kStagingSuffixLength > maxName)
  {
    size_t cut = maxName > kStagingSuffixLength ? maxName - kStagingSuffixLength : 0;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands on a lead byte and no
    // character is split.
    while (cut > 0 && (uint8_t(name[cut]) & 0xC0) == 0x80) // not inside a UTF-8 sequence
      --cut;
    name.resize(cut);
  }
  std::string path = (slash == std::string::npos ? std::string() : folder) + name + ".XXXXXX";
  // mkstemp replaces the six X characters in place: "out.png" becomes "out.png.XXXXXX" with random
  // characters there.
  const int descriptor = mkstemp(path.data());
  if (descriptor < 0) return -1;
  // mkstemp makes the file private; the output is an ordinary file.
  fchmod(descriptor, 0644);
  temporaryPath = std::move(path);
  return descriptor;
}

int RemoveFile(const std::string& path)
{
  return unlink(path.c_str());
}

int RenameOver(const std::string& from, const std::string& to)
{
  // On POSIX, rename replaces an existing target.
  return std::rename(from.c_str(), to.c_str());
}

void PrintUtf8(std::FILE* stream, std::string_view utf8)
{
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}
#endif

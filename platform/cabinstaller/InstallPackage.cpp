/*
 * Reads a whole install package held in memory and hands back its files and its manifest. The
 * checks go from cheap to costly: the fixed head, then the listed names and sizes, and only then
 * the unpacking. One set of folded names runs through the work: members enter it while they are
 * listed, links join once the manifest is parsed, and at the end it shows names that double as
 * folders. The result counts only after a true return, since a late failure can leave it partly
 * filled.
 */
#include "platform/cabinstaller/InstallPackage.h"

#include <set>

#include "platform/Paths.h"
#include "platform/Utf8.h"
#include "platform/cabinstaller/CabHeader.h"

// After the platform's headers: the GLib headers define TRUE and FALSE as macros.
#include <libgcab.h>

namespace ce {

namespace {

bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// Owns one reference of a GLib object.
template <typename T>
class GRef {
 public:
  // Takes over the caller's reference without adding one. Copying is disabled because two holders
  // would release the same reference twice.
  explicit GRef(T* object = nullptr) : object_(object) {}
  ~GRef() {
    if (object_) g_object_unref(object_);
  }
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  T* get() const { return object_; }

 private:
  T* object_;
};

class GErrorText {
 public:
  ~GErrorText() {
    if (error_) g_error_free(error_);
  }
  // The library stores a newly allocated error through this pointer and the destructor frees it.
  // GLib expects the slot to be null beforehand, so each call gets its own holder.
  GError** out() { return &error_; }
  std::string text() const { return error_ && error_->message ? error_->message : "unknown error"; }

 private:
  GError* error_ = nullptr;
};

// The device's file system finds names regardless of case: two members that differ only in case
// would land on one file.
std::string FoldedPath(const std::string& name) {
  std::u16string folded;
  bool separator = false;
  for (char16_t c : FromUtf8(name)) {
    if (c == u'/' || c == u'\\') {
      // A run of separators of either kind becomes one '\', so "a/b" and "a\b" give the same key.
      if (!separator) folded += u'\\';
      separator = true;
      continue;
    }
    separator = false;
    folded += FoldNameChar(c);
  }
  return ToUtf8(folded);
}

struct Entry {
  GCabFile* file;  // owned by the cabinet
  std::string name;
  std::uint32_t size;
};

}  // namespace

bool ReadInstallPackage(const std::uint8_t* data, std::size_t size, InstallPackage& package, std::string* error) {
  package = InstallPackage{};
  // The head first: clear messages for the common faults, and counts checked before the cabinet
  // library allocates anything for them.
  CabHeader header;
  if (!ReadCabHeader(data, size, header)) {
    return Fail(error, "truncated: " + std::to_string(size) + " bytes are fewer than a cabinet's head");
  }
  if (!IsCabinet(header)) return Fail(error, "not a cabinet file (wrong signature or version)");
  if (size > kMaxPackageBytes) return Fail(error, "the package is over " + std::to_string(kMaxPackageBytes) + " bytes");
  // This test and the next leave only an exact match: with 1200 bytes given, a declared 1500 is
  // truncated and a declared 1000 has 200 bytes after its end.
  if (header.cabinetBytes > size) {
    return Fail(error, "truncated: the cabinet has " + std::to_string(size) + " of its " +
                           std::to_string(header.cabinetBytes) + " bytes");
  }
  if (header.cabinetBytes < size) {
    return Fail(error, std::to_string(size - header.cabinetBytes) + " bytes follow the cabinet's end");
  }
  if (header.flags & (kCabPreviousCabinet | kCabNextCabinet)) {
    return Fail(error, "the package is one cabinet of a set, which is not supported");
  }
  // The one extra entry is install.ini, which the cabinet lists like any member but which does not
  // end up in package.files.
  if (header.fileCount > kMaxMembers + 1) {
    return Fail(error, "over " + std::to_string(kMaxMembers) + " members (" + std::to_string(header.fileCount) + ")");
  }
  if (header.fileCount == 0) return Fail(error, "the package holds no members");

  // The stream reads the caller's bytes in place and, with no destroy function, does not free
  // them; data must stay valid while the stream is in use.
  GRef<GInputStream> stream(g_memory_input_stream_new_from_data(data, static_cast<gssize>(size), nullptr));
  GRef<GCabCabinet> cabinet(gcab_cabinet_new());
  {
    GErrorText failure;
    if (!gcab_cabinet_load(cabinet.get(), stream.get(), nullptr, failure.out())) {
      return Fail(error, "unreadable cabinet: " + failure.text());
    }
  }

  // Every member's name and size before anything is unpacked.
  std::vector<Entry> entries;
  std::set<std::string> names;
  std::uint64_t total = 0;
  GPtrArray* folders = gcab_cabinet_get_folders(cabinet.get());
  for (guint f = 0; folders != nullptr && f < folders->len; ++f) {
    // The list cells are freed here, but the files in them stay with the cabinet. Each return
    // inside the loop therefore has to free the list first.
    GSList* files = gcab_folder_get_files(static_cast<GCabFolder*>(g_ptr_array_index(folders, f)));
    for (GSList* item = files; item != nullptr; item = item->next) {
      GCabFile* file = static_cast<GCabFile*>(item->data);
      const char* raw = gcab_file_get_name(file);
      const std::string name = raw ? raw : "";
      std::string why;
      // Counts the entries the library really lists, so the limit does not rest on the head's
      // fileCount alone.
      if (entries.size() >= kMaxMembers + 1) {
        g_slist_free(files);
        return Fail(error, "over " + std::to_string(kMaxMembers) + " members");
      }
      if (!CheckMemberName(name, &why)) {
        g_slist_free(files);
        return Fail(error, why);
      }
      const std::uint32_t bytes = gcab_file_get_size(file);
      if (bytes > kMaxMemberBytes) {
        g_slist_free(files);
        return Fail(error, "member \"" + name + "\" is over " + std::to_string(kMaxMemberBytes) + " bytes (" +
                               std::to_string(bytes) + ")");
      }
      // The sum is 64 bits wide and tested after each member, so adding 32-bit sizes cannot wrap
      // past the limit.
      total += bytes;
      if (total > kMaxUnpackedBytes) {
        g_slist_free(files);
        return Fail(error, "the members are over " + std::to_string(kMaxUnpackedBytes) + " bytes together");
      }
      if (!names.insert(FoldedPath(name)).second) {
        g_slist_free(files);
        return Fail(error, "member \"" + name + "\" appears twice");
      }
      entries.push_back(Entry{file, name, bytes});
    }
    g_slist_free(files);
  }
  // Points into entries, which must not grow from here on: a reallocation would leave the pointer
  // dangling, and the loop over the unpacked members finds the manifest by comparing addresses.
  const Entry* manifestEntry = nullptr;
  for (const Entry& entry : entries) {
    if (FoldedPath(entry.name) == kManifestMember) manifestEntry = &entry;
  }
  if (manifestEntry == nullptr) return Fail(error, "the package has no install.ini");
  // The declared size is tested before unpacking; the length test further down then holds the
  // unpacked text to the same limit.
  if (manifestEntry->size > kMaxManifestBytes) {
    return Fail(error, "install.ini is over " + std::to_string(kMaxManifestBytes) + " bytes");
  }

  // Unpacked into memory: a damaged data block fails here, before anything is written.
  {
    GErrorText failure;
    if (!gcab_cabinet_extract_simple(cabinet.get(), nullptr, nullptr, nullptr, nullptr, failure.out())) {
      return Fail(error, "damaged cabinet data: " + failure.text());
    }
  }
  for (const Entry& entry : entries) {
    GBytes* bytes = gcab_file_get_bytes(entry.file);
    gsize length = 0;
    const auto* content = bytes ? static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &length)) : nullptr;
    // When there is no bytes object length stays 0, so only a member declared as empty gets past
    // this without content.
    if (length != entry.size) {
      return Fail(error, "member \"" + entry.name + "\" unpacks to " + std::to_string(length) + " bytes, not " +
                             std::to_string(entry.size));
    }
    if (&entry == manifestEntry) {
      const std::string text(reinterpret_cast<const char*>(content), length);
      if (!ParseInstallManifest(text, package.manifest, error)) return false;
      continue;
    }
    PackageFile out;
    out.name = entry.name;
    if (length > 0) out.data.assign(content, content + length);
    out.executable = (gcab_file_get_attributes(entry.file) & GCAB_FILE_ATTRIBUTE_EXEC) != 0;
    package.files.push_back(std::move(out));
  }

  // Links are names of the destination like the files: none may repeat a file's name, and no
  // name may run through another one (a file "a" and a file "a\b").
  for (const PackageLink& link : package.manifest.links) {
    // The set still holds the name of install.ini, so a link cannot take that one either, and two
    // links with the same folded name are refused as well.
    if (!names.insert(FoldedPath(link.member)).second) {
      return Fail(error, "link \"" + link.member + "\" has the name of another member");
    }
  }
  for (const std::string& name : names) {
    // Looks up each prefix that ends at a separator: for "a\b\c" first "a", then "a\b". Searching
    // for '\' is enough because folding left no other separator.
    for (std::size_t at = name.find('\\'); at != std::string::npos; at = name.find('\\', at + 1)) {
      if (names.count(name.substr(0, at))) {
        return Fail(error, "member \"" + name.substr(0, at) + "\" is also a folder of \"" + name + "\"");
      }
    }
  }
  return true;
}

}  // namespace ce

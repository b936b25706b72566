/*
 * Packs an install package into an MSZIP-compressed cabinet through libgcab. WriteInstallPackage
 * has PackageMembers flatten the package into a list of raw members, then passes that list to
 * WriteCabinet, which also takes lists changed by hand. GLib references are released manually, so
 * each return path must drop those it still holds.
 */
#include "platform/cabinstaller/PackageWriter.h"

#include <libgcab.h>

namespace ce {

namespace {

// Takes ownership of `failure` and frees it, so callers must not use it afterwards; null is
// accepted and gives the text "failed".
bool Fail(std::string* error, GError* failure, const std::string& what) {
  if (error) *error = what + ": " + (failure && failure->message ? failure->message : "failed");
  if (failure) g_error_free(failure);
  return false;
}

}  // namespace

std::vector<RawMember> PackageMembers(const InstallPackage& package) {
  std::vector<RawMember> members;
  const std::string manifest = FormatInstallManifest(package.manifest);
  // Stays at index 0: the tests reach the manifest as members[0] and the package's files from
  // index 1.
  members.push_back(RawMember{kManifestMember, std::vector<std::uint8_t>(manifest.begin(), manifest.end()), false});
  for (const PackageFile& file : package.files) members.push_back(RawMember{file.name, file.data, file.executable});
  return members;
}

bool WriteCabinet(const std::vector<RawMember>& members, const std::string& file, std::string* error) {
  GCabCabinet* cabinet = gcab_cabinet_new();
  GCabFolder* folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
  // A fixed date: the same files make the same package.
  GDateTime* date = g_date_time_new_utc(2026, 1, 1, 0, 0, 0);
  GError* failure = nullptr;
  bool ok = true;
  for (const RawMember& member : members) {
    GBytes* bytes = g_bytes_new(member.data.data(), member.data.size());
    GCabFile* entry = gcab_file_new_with_bytes(member.name.c_str(), bytes);
    guint32 attributes = GCAB_FILE_ATTRIBUTE_ARCH;
    if (member.executable) attributes |= GCAB_FILE_ATTRIBUTE_EXEC;
    for (char c : member.name) {
      // Without the cast, a signed char holding 0xC3 would compare as -61 and the flag would never
      // be set.
      if (static_cast<unsigned char>(c) >= 0x80) attributes |= GCAB_FILE_ATTRIBUTE_NAME_IS_UTF;
    }
    gcab_file_set_attributes(entry, attributes);
    gcab_file_set_date_time(entry, date);
    ok = gcab_folder_add_file(folder, entry, FALSE, nullptr, &failure);
    g_object_unref(entry);
    g_bytes_unref(bytes);
    // Leaves only after this round's references are dropped; `failure` is reported below.
    if (!ok) break;
  }
  g_date_time_unref(date);
  if (ok) ok = gcab_cabinet_add_folder(cabinet, folder, &failure);
  g_object_unref(folder);
  if (!ok) {
    g_object_unref(cabinet);
    return Fail(error, failure, "cannot add the members");
  }
  GFile* path = g_file_new_for_path(file.c_str());
  GFileOutputStream* out = g_file_replace(path, nullptr, FALSE, G_FILE_CREATE_REPLACE_DESTINATION, nullptr, &failure);
  g_object_unref(path);
  if (out == nullptr) {
    g_object_unref(cabinet);
    return Fail(error, failure, file);
  }
  // Closing counts as part of writing, since an error can surface only then.
  ok = gcab_cabinet_write_simple(cabinet, G_OUTPUT_STREAM(out), nullptr, nullptr, nullptr, &failure) &&
       g_output_stream_close(G_OUTPUT_STREAM(out), nullptr, ok ? &failure : nullptr);
  g_object_unref(out);
  g_object_unref(cabinet);
  return ok || Fail(error, failure, file);
}

bool WriteInstallPackage(const InstallPackage& package, const std::string& file, std::string* error) {
  return WriteCabinet(PackageMembers(package), file, error);
}

}  // namespace ce

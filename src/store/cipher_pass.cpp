#include "store/cipher_pass.h"

#include <cerrno>
#include <string>

#include "store/entry_cipher.h"
#include "store/month_rewrite.h"
#include "store/password_file.h"

namespace velmo::store {

Status CipherPass(const StoreContext& context, std::string_view key, CipherTarget target) {
  if (key.empty()) return Status::Error("encipher", context.program_dir, EINVAL);
  const bool encipher = target == CipherTarget::kEnciphered;
  return RewriteStoreMonths(context, [&](IndexRecord& record, std::string_view block) {
    if ((record.enciphered != 0) == encipher) return std::string(block);
    const bool compressed = record.compressed != 0;
    std::string text = DecodeStoredBlock(reinterpret_cast<const uint8_t*>(block.data()),
                                         block.size(), false, compressed, {});
    EntryCipher(reinterpret_cast<uint8_t*>(text.data()), text.size(), key);
    record.enciphered = encipher ? 1 : 0;
    return EncodeStoredBlock(text, false, compressed, {});
  });
}

Status ChangePassword(StoreContext& context, std::string_view new_password) {
  const std::string password_name = context.program_dir + kPasswordFileName;
  if (!IsStorablePassword(new_password)) return Status::Error("write", password_name, EINVAL);

  if (!context.password.empty()) {
    Status status = CipherPass(context, context.password, CipherTarget::kPlain);
    if (!status.ok()) return status;
  }
  Status written = WritePasswordFile(*context.files, context.program_dir, new_password);
  if (!written.ok()) {
    // The replacement may have got as far as the rename; what the file
    // holds now is the password the next start will use.
    Result<std::string> in_file = ReadPasswordFile(*context.files, context.program_dir);
    if (in_file.ok()) context.password = *in_file;
    return written;
  }
  context.password = std::string(new_password);
  if (!context.password.empty()) {
    return CipherPass(context, context.password, CipherTarget::kEnciphered);
  }
  return Status::Ok();
}

}  // namespace velmo::store

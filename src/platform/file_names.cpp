#include "platform/file_names.h"

namespace platform {
namespace {

thread_local NameForm this_thread_form = NameForm::system;

}  // namespace

NameForm current_name_form() { return this_thread_form; }

NameFormScope::NameFormScope(NameForm form) : previous_(this_thread_form) { this_thread_form = form; }

NameFormScope::~NameFormScope() { this_thread_form = previous_; }

}  // namespace platform

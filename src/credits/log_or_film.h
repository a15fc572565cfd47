// Telling a first-pass log from a film by its first bytes, before either is
// read: the credits come from a log's figures or from a film's pictures.
#ifndef CONVKIT_CREDITS_LOG_OR_FILM_H
#define CONVKIT_CREDITS_LOG_OR_FILM_H

namespace credits {

// True when `name` begins as text (a log), also when it cannot be opened,
// so that the log's reading says why.
bool looks_like_log(const char* name);

}  // namespace credits

#endif

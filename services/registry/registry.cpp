#include "services/registry/registry.hpp"

#include "services/assistant/assistant.hpp"
#include "services/bank/bank.hpp"
#include "services/calendar/calendar.hpp"
#include "services/chat/chat.hpp"
#include "services/clubroom/clubroom.hpp"
#include "services/docs/docs.hpp"
#include "services/drive/drive.hpp"
#include "services/forum/forum.hpp"
#include "services/geo/geo.hpp"
#include "services/git/git.hpp"
#include "services/issues/issues.hpp"
#include "services/mail/mail.hpp"
#include "services/media/media.hpp"
#include "services/messages/messages.hpp"
#include "services/press/press.hpp"
#include "services/search/search.hpp"
#include "services/shop/shop.hpp"
#include "services/social/social.hpp"
#include "services/speaker/speaker.hpp"
#include "services/static_site/static_site.hpp"
#include "services/wiki/wiki.hpp"
#include "services/workroom/workroom.hpp"

namespace zl::registry {

Result<void> build(protocol::ServiceRegistry& registry) {
  // The order is fixed: it decides which kind a build into a registry that
  // already holds some kinds reports first.
  ZL_TRY(services::git::register_service(registry));
  ZL_TRY(services::issues::register_service(registry));
  ZL_TRY(services::static_site::register_service(registry));
  ZL_TRY(services::mail::register_service(registry));
  ZL_TRY(services::chat::register_service(registry));
  ZL_TRY(services::messages::register_service(registry));
  ZL_TRY(services::workroom::register_service(registry));
  ZL_TRY(services::clubroom::register_service(registry));
  ZL_TRY(services::docs::register_service(registry));
  ZL_TRY(services::calendar::register_service(registry));
  ZL_TRY(services::assistant::register_service(registry));
  ZL_TRY(services::bank::register_service(registry));
  ZL_TRY(services::drive::register_service(registry));
  ZL_TRY(services::forum::register_service(registry));
  ZL_TRY(services::geo::register_service(registry));
  ZL_TRY(services::media::register_service(registry));
  ZL_TRY(services::press::register_service(registry));
  ZL_TRY(services::search::register_service(registry));
  ZL_TRY(services::shop::register_service(registry));
  ZL_TRY(services::speaker::register_service(registry));
  ZL_TRY(services::social::register_service(registry));
  ZL_TRY(services::wiki::register_service(registry));
  return {};
}

}  // namespace zl::registry

#include "platform/headless/HeadlessSession.h"

#include "platform/headless/HeadlessHost.h"

#include <utility>

namespace vorn::platform::headless {

HeadlessSession::HeadlessSession(BoxAnswer answer) : host_(std::make_unique<ScopedHeadlessHost>())
{
    host_->host().setMessageBoxResponder(std::move(answer));
}

HeadlessSession::~HeadlessSession() = default;

}  // namespace vorn::platform::headless

// The account window offscreen over the web service's double.
#include "../SiteLibraryFixture.h"
#include "site/library/views/SiteAccountView.h"

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

class SiteLibraryWindowTest : public SiteLibraryFixture
{
};

TEST_F(SiteLibraryWindowTest, Builds)
{
    SiteAccountView view(model(), organization);
    view.show();
}

} // namespace

// The detail pages over services the tests steer: the fake is both the services and the
// navigator of the root's detail context.
#include "core/qml/root_instance.h"
#include "fake_detail_services.h"

void setUpUiTest()
{
    using namespace zuvelo;
    static DetailsContext context(FakeDetailServices::instance(), FakeDetailServices::instance());
    RootInstance<DetailsContext>::set(&context);
}

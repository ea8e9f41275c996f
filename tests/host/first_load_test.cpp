// The first instantiation in a process loads the GL entry points. A host with an
// error of its own pending must still find that error afterwards: the load reads
// nothing from, and leaves nothing in, the host's error queue. Its own executable,
// with this one test, so that the instantiation is the process's first.
#include "headless/host_gl.h"
#include "host_fixture.h"

TEST_F(HostTest, TheFirstInstantiationLeavesTheHostsPendingErrorInPlace) {
    const headless::HostGL& gl = headless::GL();
    while (gl.GetError() != GL_NO_ERROR) {
    }
    gl.Enable(0x1234);  // not a capability: GL_INVALID_ENUM, the host's own
    void* instance = plugin_->Instantiate({0, 0, 64, 36});
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_INVALID_ENUM)) << "the host's error is gone";
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the load left an error of its own";
    Deinstantiate(instance);
}

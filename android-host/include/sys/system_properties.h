/* Host stand-in for the NDK's system-property header. */
#ifndef NUV_HOST_SYS_SYSTEM_PROPERTIES_H
#define NUV_HOST_SYS_SYSTEM_PROPERTIES_H

#define PROP_NAME_MAX 32
#define PROP_VALUE_MAX 92

#ifdef __cplusplus
extern "C" {
#endif

/* Copies the property's value into value (PROP_VALUE_MAX bytes) and returns
   its length; an unknown property gives "" and 0. */
int __system_property_get(const char *name, char *value);

#ifdef __cplusplus
}
#endif

#endif

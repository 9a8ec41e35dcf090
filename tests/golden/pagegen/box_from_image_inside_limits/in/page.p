image

         Name  Street   City

         x                             y
            @a

entry
field at=a fld=app_field
code

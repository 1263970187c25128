function y = as_class(x, name)
% as_class  X converted to the class named, as the user would: logical(X) for logical
if strcmp(name, 'logical')
  y = x ~= 0;
else
  y = cast(x, name);
end
end

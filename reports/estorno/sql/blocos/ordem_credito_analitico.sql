-- the report's keys, then the other columns shown, so that lines of one product in one
-- document come in one order on every run; lines alike in every column cannot be told
-- apart, whatever their order (credit, factor and what follows from them are the same for
-- lines of one company, month and averages)
 ORDER BY mes, mes_extenso, order_tipo, data_emissao, id_nota_fiscal, descricao_produto,
          codigo_empresa, documento, especie, serie, categoria, codigo_material, codigo_produto,
          cst_icms, cfop, aliquota_icms, aliquota_reducao_icms, sequencial_categoria_pedido,
          descricao_categoria_pedido, saida_beneficiadas, media_saidas, saida_sem_retorno,
          media_sem_retorno, valor_contabil, base_calculo_icms, valor_icms, valor_icms_estornar
